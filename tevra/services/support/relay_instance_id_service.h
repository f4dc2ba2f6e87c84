#pragma once

// RelayInstanceIdService: this installation's relay instance identifier, a random UUID created the first time
// it is needed and kept in the plain preferences under "relay_instance_id" for every later run. Concurrent first
// calls share one creation, so one value is ever stored.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {
class SharedPreferenceHelper;
}

namespace tevra::services::support {

class RelayInstanceIdService {
 public:
  static constexpr const char* kPreferenceKey = "relay_instance_id";

  explicit RelayInstanceIdService(std::shared_ptr<ulvi::SharedPreferenceHelper> preferences);
  virtual ~RelayInstanceIdService();
  RelayInstanceIdService(const RelayInstanceIdService&) = delete;
  RelayInstanceIdService& operator=(const RelayInstanceIdService&) = delete;

  // The identifier; a failed preferences write fails it (and the next call tries again).
  virtual base::async::Task<std::string> getOrCreate();
  // The identifier held in memory; a StateError before the first getOrCreate has completed.
  std::string cached() const;

 private:
  struct Creation;
  base::async::Task<std::string> create();

  std::shared_ptr<ulvi::SharedPreferenceHelper> preferences_;
  std::optional<std::string> value_;
  std::shared_ptr<Creation> creation_;
};

}  // namespace tevra::services::support
