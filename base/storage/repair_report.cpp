/*
 * Holds one process-wide sink behind a mutex and sends each repair message to it, or to stderr
 * when the sink is empty or throws.
 */
#include "base/storage/repair_report.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace base::storage {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

RepairSink& currentSink() {
  static RepairSink sink;
  return sink;
}

}  // namespace

RepairSink setRepairSink(RepairSink sink) {
  std::lock_guard lock(sinkMutex());
  return std::exchange(currentSink(), std::move(sink));
}

void reportRepair(const std::string& message) noexcept {
  RepairSink sink;
  {
    // Only the copy is made under the lock, so a sink may itself call setRepairSink() without
    // deadlock.
    std::lock_guard lock(sinkMutex());
    sink = currentSink();
  }
  try {
    if (sink) {
      sink(message);
      return;
    }
  } catch (...) {
    // falls through to stderr
  }
  std::fprintf(stderr, "storage repaired: %s\n", message.c_str());
}

}  // namespace base::storage
