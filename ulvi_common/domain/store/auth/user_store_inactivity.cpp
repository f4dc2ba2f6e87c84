// The inactivity logout and the JWT lifetime extension of the user session store.

#include <fmt/format.h>

#include <exception>

#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// Works in microseconds to fill six fraction digits. 3,723,004 ms become 3,723,004,000 µs: 1 hour,
// 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and a rest of 4000, so "1:02:03.004000". The sign is
// taken off first, since the remainder of a negative number would be negative in every field;
// -1500 ms gives "-0:00:01.500000".
std::string UserStore::formatDuration(base::async::Millis d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  const bool negative = micros < 0;
  const auto a = negative ? -micros : micros;
  const auto hours = a / 3'600'000'000LL;
  const auto minutes = (a / 60'000'000LL) % 60;
  const auto seconds = (a / 1'000'000LL) % 60;
  const auto fraction = a % 1'000'000LL;
  return fmt::format("{}{}:{:02}:{:02}.{:06}", negative ? "-" : "", hours, minutes, seconds, fraction);
}

void UserStore::setInactivityTimeout(base::async::Millis timeout) {
  base::rx::action("_UserStore.setInactivityTimeout", [&] { inactivityTimeout_.set(timeout); });
}

void UserStore::setInactivityMonitoringEnabled() {
  base::rx::action("_UserStore.setInactivityMonitoringEnabled", [&] { isInactivityMonitoringEnabled_.set(true); });
}

// Timeout and enabled flag are set before the login test, so they are recorded even when nobody is
// logged in and monitoring does not start.
void UserStore::configureInactivity() {
  base::rx::action("_UserStore.configureInactivity", [&] {
    setInactivityTimeout(kDefaultInactivityTimeout);
    setInactivityMonitoringEnabled();
    // Usually nobody is logged in yet at start-up; the next login starts the monitoring then.
    if (!isLoggedIn()) return;
    startInactivityMonitoring(kDefaultInactivityTimeout, "Reconfigured inactivity monitoring with timeout: ");
  });
}

void UserStore::startInactivityMonitoring(base::async::Millis timeout, std::string_view logPrefix) {
  auto manager = activityManager();
  if (!manager) {
    Logger::instance().userError("No activity manager: inactivity monitoring not started");
    return;
  }
  // Stopping first lets a repeated call replace the earlier monitoring, with its old timeout and
  // handlers, instead of adding to it.
  manager->stopMonitoring();
  manager->startMonitoring([this] { onInactivity(); }, timeout, [this] { onTokenLifetimeExtension(); });
  Logger::instance().user(std::string(logPrefix) + formatDuration(timeout));
}

// The activity manager's callback cannot await, so the logout is detached and runs on by itself.
void UserStore::onInactivity() {
  Logger::instance().user("Inactivity detected, logging out user");
  logout().detach();
}

void UserStore::onTokenLifetimeExtension() {
  Logger::instance().user("Extending JWT lifetime");
  extendJwtLifetime().detach();
}

// The login test is untracked, so a caller that is being observed does not come to depend on the
// login state.
base::async::Task<void> UserStore::extendJwtLifetime() {
  // A kiosk account alone is not extended.
  if (!base::rx::untracked([&] { return isLoggedIn(); })) co_return;
  try {
    Logger::instance().user("Calling whoami API to extend JWT lifetime");
    std::shared_ptr<User> user;
    // The returned user serves only as a sign of success. A missing use case leaves it null and
    // ends in the same log line as an empty answer.
    if (whoAmIUseCase_) user = co_await whoAmIUseCase_->execute();
    if (!user) {
      Logger::instance().user("Failed to extend JWT lifetime - no user returned");
    } else {
      Logger::instance().user("JWT lifetime extended successfully - whoami saved users to TokenStore");
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error extending JWT lifetime", e);
  } catch (...) {
    // Catches what is not a std::exception as well, because the handler that starts this task
    // detaches it and nobody is left to receive a failure.
    Logger::instance().userError("Error extending JWT lifetime", std::current_exception());
  }
}

}  // namespace ulvi
