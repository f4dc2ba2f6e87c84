#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"

namespace tevra::services::desktop {

// The process's resident set size now and at its peak, in bytes.
struct MemoryUsage {
  std::uint64_t rssBytes = 0;
  std::uint64_t peakBytes = 0;
};

// Reads VmRSS and VmHWM of /proc/self/status; throws when they cannot be read.
MemoryUsage readProcessMemory();

// Samples the process's memory every minute, logs every tenth sample (and the first) on MEMORY, and on a
// kiosk machine rewrites the heartbeat file with the time and the resident size at each sample.
class MemoryHealthService {
 public:
  static constexpr std::chrono::milliseconds kInterval{60'000};
  static constexpr int kLogEvery = 10;
  static constexpr std::string_view kHeartbeatFile = "/run/tevra-kiosk.heartbeat";

  struct Options {
    // Null: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
    // Empty: readProcessMemory.
    std::function<MemoryUsage()> read{};
    // Empty: KarvoApp::isLinuxKiosk.
    std::function<bool()> isKiosk{};
  };

  MemoryHealthService();
  explicit MemoryHealthService(Options options);

  // The process-wide service the root view starts (created on first use, never destroyed).
  static MemoryHealthService& instance();

  // One sample at once, then one a minute; nothing when already started.
  void start();
  int sampleCount() const { return samples_; }

  // "12.3MB"; with `sign`, "+" before a value that is not negative.
  static std::string mebibytes(double bytes, bool sign = false);

 private:
  void sample();

  Options options_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle timer_;
  bool started_ = false;
  int samples_ = 0;
  std::uint64_t lastLoggedRss_ = 0;
};

}  // namespace tevra::services::desktop
