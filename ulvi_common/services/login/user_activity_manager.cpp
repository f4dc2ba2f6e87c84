/*
 * Reports when the user has been idle for the configured time. startMonitoring stores the
 * callbacks and starts the timers; registerUserActivity and resetTimer renew the activity stamp,
 * which checkInactivity compares with the scheduler's time. Both timer handlers look at
 * monitoring_ first, so a late tick after stopMonitoring does nothing.
 */
#include "ulvi_common/services/login/user_activity_manager.h"

#include <fmt/format.h>

#include <exception>

#include "base/async/coalesced_timer.h"
#include "base/sys/clock.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// "0:10:00.000000", as durations are written in the session's log lines.
std::string durationText(base::async::Millis d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  // The sign is split off first so that the remainders below stay non-negative: -1500 ms gives
  // "-0:00:01.500000".
  const auto a = micros < 0 ? -micros : micros;
  return fmt::format("{}{}:{:02}:{:02}.{:06}", micros < 0 ? "-" : "", a / 3'600'000'000LL, (a / 60'000'000LL) % 60,
                     (a / 1'000'000LL) % 60, a % 1'000'000LL);
}

}  // namespace

UserActivityManager& UserActivityManager::instance() {
  static auto* manager = new UserActivityManager();
  return *manager;
}

UserActivityManager::UserActivityManager(base::async::Scheduler& scheduler)
    : scheduler_(scheduler), lastActivity_(scheduler.now()), lastActivityWall_(base::sys::Clock::current().now()) {}

void UserActivityManager::touch() {
  lastActivity_ = scheduler_.now();
  lastActivityWall_ = base::sys::Clock::current().now();
}

void UserActivityManager::startMonitoring(std::function<void()> onInactivity, base::async::Millis timeout,
                                          std::function<void()> onTokenLifetimeExtension) {
  checkTimer_.cancel();
  // A restart without an extension callback creates no second timer, so the old one has to end
  // here.
  extensionTimer_.cancel();
  monitoring_ = true;
  // Idle time counts from the start of monitoring, not from an earlier stamp.
  touch();
  onInactivity_ = std::move(onInactivity);
  onTokenLifetimeExtension_ = std::move(onTokenLifetimeExtension);
  inactivityTimeout_ = timeout;
  Logger::instance().user("Starting inactivity monitoring with timeout: " + durationText(timeout));
  checkTimer_ = base::async::everyCoalesced(scheduler_, kCheckInterval, [this] { checkInactivity(); });
  if (onTokenLifetimeExtension_) {
    extensionTimer_ =
        base::async::everyCoalesced(scheduler_, kTokenExtensionInterval, [this] { extendTokenLifetime(); });
    Logger::instance().user("Starting token lifetime extension timer (every minute)");
  }
}

void UserActivityManager::stopMonitoring() {
  Logger::instance().user("Stopping inactivity monitoring");
  checkTimer_.cancel();
  extensionTimer_.cancel();
  monitoring_ = false;
}

void UserActivityManager::registerUserActivity() {
  if (monitoring_) touch();
}

void UserActivityManager::resetTimer() {
  if (monitoring_) touch();
}

void UserActivityManager::checkInactivity() {
  if (!monitoring_) return;
  // Idle time equal to the time-out already counts. With a time-out of 12 s and checks at 5, 10
  // and 15 s, the callback comes at 15 s.
  if (scheduler_.now() - lastActivity_ < inactivityTimeout_) return;
  Logger::instance().user("Inactivity detected! Last activity: " +
                          base::sys::formatLocalTimeOfDayMillis(lastActivityWall_));
  // Copied: the callback may restart monitoring with another one.
  auto callback = onInactivity_;
  // Renewed before the callback, since monitoring goes on: the next report then comes after
  // another full time-out instead of at the next check.
  touch();
  if (!callback) return;
  try {
    callback();
  } catch (...) {
    Logger::instance().userError("Error in the inactivity callback", LogError(std::current_exception()));
  }
}

void UserActivityManager::extendTokenLifetime() {
  if (!monitoring_ || !onTokenLifetimeExtension_) return;
  Logger::instance().user("Extending token lifetime");
  // Copied as in checkInactivity: a callback that calls startMonitoring would otherwise replace
  // the function object while it runs.
  auto callback = onTokenLifetimeExtension_;
  try {
    callback();
  } catch (...) {
    Logger::instance().userError("Error in the token lifetime extension", LogError(std::current_exception()));
  }
}

}  // namespace ulvi
