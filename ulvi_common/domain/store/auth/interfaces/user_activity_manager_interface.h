#pragma once

// The login layer's inactivity timer: a periodic idle check and, optionally, a periodic token extension.
// One configuration at a time; each start replaces the previous one.

#include <functional>

#include "base/async/scheduler.h"

namespace ulvi {

class UserActivityManagerInterface {
 public:
  virtual ~UserActivityManagerInterface() = default;
  // Cancels running timers, counts idle time from now and checks every 5 s; at `timeout` of idle time calls
  // `onInactivity` and counts again from then. With `onTokenLifetimeExtension`, also calls it every 60 s.
  virtual void startMonitoring(std::function<void()> onInactivity, base::async::Millis timeout,
                               std::function<void()> onTokenLifetimeExtension = {}) = 0;
  // Cancels both timers; safe when nothing runs.
  virtual void stopMonitoring() = 0;
  // Input seen: idle time counts from now (while monitoring).
  virtual void registerUserActivity() = 0;
  virtual void resetTimer() = 0;
};

}  // namespace ulvi
