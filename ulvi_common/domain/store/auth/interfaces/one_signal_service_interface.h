#pragma once

// The push notification service's user binding (no push on this platform: it only logs).

#include <string>

#include "base/async/task.h"

namespace ulvi {

class OneSignalServiceInterface {
 public:
  virtual ~OneSignalServiceInterface() = default;
  virtual base::async::Task<void> setExternalUserId(std::string username) = 0;
};

}  // namespace ulvi
