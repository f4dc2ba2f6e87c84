#include "plugins/gstreamer_start.h"

#include <atomic>
#include <thread>

#ifdef TEVRA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

namespace plugins::gstreamer {
namespace {

#ifdef TEVRA_HAVE_GSTREAMER
class EarlyStart {
 public:
  static EarlyStart& instance() {
    static EarlyStart start;
    return start;
  }
  bool starting() const { return !done_.load(std::memory_order_acquire); }
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  EarlyStart()
      // A failure is reported by the next call on the loop, which tries again.
      : thread_([this] {
          (void)gst_init_check(nullptr, nullptr, nullptr);
          done_.store(true, std::memory_order_release);
        }) {}
  // The process does not end in the middle of the scan: its exit waits for it.
  ~EarlyStart() { finish(); }

  std::atomic<bool> done_{false};
  std::thread thread_;  // last: it reads done_
};

std::atomic<bool> begun{false};
#endif

}  // namespace

void beginStart() {
#ifdef TEVRA_HAVE_GSTREAMER
  (void)EarlyStart::instance();
  begun.store(true, std::memory_order_release);
#endif
}

bool starting() {
#ifdef TEVRA_HAVE_GSTREAMER
  return begun.load(std::memory_order_acquire) && EarlyStart::instance().starting();
#else
  return false;
#endif
}

void finishStart() {
#ifdef TEVRA_HAVE_GSTREAMER
  if (begun.load(std::memory_order_acquire)) EarlyStart::instance().finish();
#endif
}

}  // namespace plugins::gstreamer
