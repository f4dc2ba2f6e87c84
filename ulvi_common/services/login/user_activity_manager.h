#pragma once

// The process's inactivity timer: remembers the last user input and checks every 5 s whether the idle time
// reached the time-out; optionally calls a token extension every 60 s. It only calls back its owner (the
// session store, the root view): it never logs anybody out itself.

#include <chrono>
#include <functional>

#include "base/async/scheduler.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"

namespace ulvi {

class UserActivityManager final : public UserActivityManagerInterface {
 public:
  static constexpr base::async::Millis kCheckInterval{5'000};
  static constexpr base::async::Millis kTokenExtensionInterval{60'000};
  static constexpr base::async::Millis kDefaultTimeout{600'000};

  // The one instance of the process, on Scheduler::current() of its first use; never destroyed.
  static UserActivityManager& instance();

  // Tests make their own on a manual scheduler.
  explicit UserActivityManager(base::async::Scheduler& scheduler = base::async::Scheduler::current());
  UserActivityManager(const UserActivityManager&) = delete;
  UserActivityManager& operator=(const UserActivityManager&) = delete;

  void startMonitoring(std::function<void()> onInactivity, base::async::Millis timeout,
                       std::function<void()> onTokenLifetimeExtension = {}) override;
  void stopMonitoring() override;
  void registerUserActivity() override;
  void resetTimer() override;

  bool isMonitoring() const { return monitoring_; }
  base::async::Millis inactivityTimeout() const { return inactivityTimeout_; }

 private:
  void checkInactivity();
  void extendTokenLifetime();
  void touch();

  base::async::Scheduler& scheduler_;
  base::async::TimerHandle checkTimer_;
  base::async::TimerHandle extensionTimer_;
  // Idle time is measured on the scheduler's monotonic time; the wall time is only shown in the log.
  base::async::TimePoint lastActivity_;
  std::chrono::system_clock::time_point lastActivityWall_;
  bool monitoring_ = false;
  std::function<void()> onInactivity_;
  std::function<void()> onTokenLifetimeExtension_;
  base::async::Millis inactivityTimeout_ = kDefaultTimeout;
};

}  // namespace ulvi
