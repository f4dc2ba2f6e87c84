#pragma once

// Where base/storage says that it repaired something (a damaged cache moved aside and recreated). base/ has no
// logger of its own: the default prints to stderr, the application's logger may take it over, tests capture it.
#include <functional>
#include <string>

namespace base::storage {

using RepairSink = std::function<void(const std::string& message)>;

// Installs a sink and returns the previous one (an empty sink restores the default). Thread-safe.
RepairSink setRepairSink(RepairSink sink);
void reportRepair(const std::string& message) noexcept;

// Restores the previous sink when it goes out of scope.
class ScopedRepairSink {
 public:
  explicit ScopedRepairSink(RepairSink sink) : previous_(setRepairSink(std::move(sink))) {}
  ~ScopedRepairSink() { setRepairSink(std::move(previous_)); }
  ScopedRepairSink(const ScopedRepairSink&) = delete;
  ScopedRepairSink& operator=(const ScopedRepairSink&) = delete;

 private:
  RepairSink previous_;
};

}  // namespace base::storage
