// The inactivity logout, the JWT lifetime extension and the servers' JWT lifetimes of the user session store.

#include "ulvi_common/domain/store/auth/user_store_lifetime.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::user_store_parts {

// The session state is held by reference and has to outlive this object.
SessionLifetime::SessionLifetime(SessionState& state, Deps deps) : state_(state), deps_(std::move(deps)) {}

// Hours are neither padded nor wrapped at a day: 5,400,250 ms gives "1:30:00.250000" and 25 hours
// gives "25:00:00.000000". Minutes and seconds are reduced modulo 60 and padded to two digits.
std::string SessionLifetime::formatDuration(base::async::Millis d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  const bool negative = micros < 0;
  const auto a = negative ? -micros : micros;
  const auto hours = a / 3'600'000'000LL;
  const auto minutes = (a / 60'000'000LL) % 60;
  const auto seconds = (a / 1'000'000LL) % 60;
  const auto fraction = a % 1'000'000LL;
  return fmt::format("{}{}:{:02}:{:02}.{:06}", negative ? "-" : "", hours, minutes, seconds, fraction);
}

// ---- inactivity ----

void SessionLifetime::setInactivityTimeout(base::async::Millis timeout) {
  // Only stores the value. Monitoring that is already running keeps its timeout until
  // startInactivityMonitoring runs again, for instance at the next login.
  base::rx::action("_UserStore.setInactivityTimeout", [&] { inactivityTimeout_.set(timeout); });
}

// Starts nothing by itself; startMonitoringAfterLogin reads the flag when a login ends.
void SessionLifetime::setInactivityMonitoringEnabled() {
  base::rx::action("_UserStore.setInactivityMonitoringEnabled", [&] { isInactivityMonitoringEnabled_.set(true); });
}

// Both settings are written before the login test, because startMonitoringAfterLogin relies on
// them when the login comes later.
void SessionLifetime::configureInactivity() {
  base::rx::action("_UserStore.configureInactivity", [&] {
    setInactivityTimeout(UserStore::kDefaultInactivityTimeout);
    setInactivityMonitoringEnabled();
    // Usually nobody is logged in yet at start-up; the next login starts the monitoring then.
    if (!state_.isLoggedIn()) return;
    startInactivityMonitoring(UserStore::kDefaultInactivityTimeout,
                              "Reconfigured inactivity monitoring with timeout: ");
  });
}

// Uses the stored timeout rather than the default, so a value set after configureInactivity
// applies to the next login.
void SessionLifetime::startMonitoringAfterLogin() {
  if (isInactivityMonitoringEnabled_.peek())
    startInactivityMonitoring(inactivityTimeout_.peek(), "Started inactivity monitoring with timeout: ");
}

// Without an activity manager there is nothing to stop, so this does nothing and, unlike starting,
// logs no error.
void SessionLifetime::stopMonitoring() {
  if (auto manager = deps_.activityManager.get()) manager->stopMonitoring();
}

void SessionLifetime::startInactivityMonitoring(base::async::Millis timeout, std::string_view logPrefix) {
  auto manager = deps_.activityManager.get();
  if (!manager) {
    Logger::instance().userError("No activity manager: inactivity monitoring not started");
    return;
  }
  // The previous run is ended before the new one begins, so this method can be called during a
  // running session. Both handlers capture this, so the object must still exist whenever the
  // manager calls them.
  manager->stopMonitoring();
  manager->startMonitoring([this] { onInactivity(); }, timeout, [this] { onTokenLifetimeExtension(); });
  Logger::instance().user(std::string(logPrefix) + formatDuration(timeout));
}

// The logout goes through the injected function, so this class needs no knowledge of the store.
// That function has to be set: calling an empty std::function throws std::bad_function_call.
void SessionLifetime::onInactivity() {
  Logger::instance().user("Inactivity detected, logging out user");
  deps_.startLogout();
}

void SessionLifetime::onTokenLifetimeExtension() {
  Logger::instance().user("Extending JWT lifetime");
  extendJwtLifetime().detach();
}

// Success is judged only by a non-null user; the answer itself is not stored here, and the
// per-server lifetime cells are not touched. Failures are logged and not passed on, so a failed
// extension does not end the session from here.
base::async::Task<void> SessionLifetime::extendJwtLifetime() {
  // A kiosk account alone is not extended.
  if (!base::rx::untracked([&] { return state_.isLoggedIn(); })) co_return;
  try {
    Logger::instance().user("Calling whoami API to extend JWT lifetime");
    std::shared_ptr<User> user;
    if (deps_.whoAmIUseCase) user = co_await deps_.whoAmIUseCase->execute();
    if (!user) {
      Logger::instance().user("Failed to extend JWT lifetime - no user returned");
    } else {
      Logger::instance().user("JWT lifetime extended successfully - whoami saved users to TokenStore");
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error extending JWT lifetime", e);
  } catch (...) {
    Logger::instance().userError("Error extending JWT lifetime", std::current_exception());
  }
}

// ---- what the who-am-I probe changes ----

const base::rx::Observable<JwtLifetime>& SessionLifetime::jwtCell(JwtServer server) const {
  // The openAPI case leaves the switch and shares the final return, so every path yields a cell,
  // even for a value outside the enumerators.
  switch (server) {
    case JwtServer::logistic:
      return jwtLogistic_;
    case JwtServer::broker:
      return jwtBroker_;
    case JwtServer::openAPI:
      break;
  }
  return jwtOpenAPI_;
}

// std::as_const selects the const overload; without it this function would call itself forever.
// Casting the const away again is valid because the cells are non-const members and this overload
// runs on a non-const object.
base::rx::Observable<JwtLifetime>& SessionLifetime::jwtCell(JwtServer server) {
  return const_cast<base::rx::Observable<JwtLifetime>&>(std::as_const(*this).jwtCell(server));
}

void SessionLifetime::setJwtLifetime(JwtServer server, JwtLifetime lifetime) {
  base::rx::action("_UserStore.setJwtLifetime", [&] { jwtCell(server).set(std::move(lifetime)); });
}

// The change is applied to a copy, which is then set as a whole, so observers never see a
// half-changed lifetime. If the change throws, the cell keeps its old value. A callback that
// alters one field keeps the others, whereas setJwtLifetime replaces them all.
void SessionLifetime::updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change) {
  base::rx::action("_UserStore.updateJwtLifetime", [&] {
    auto lifetime = jwtCell(server).peek();
    change(lifetime);
    jwtCell(server).set(std::move(lifetime));
  });
}

// The posted callback uses this, so its handle is kept in a member that goes away together with
// the object.
void SessionLifetime::scheduleLogout() {
  // A later loop turn, so that the probe that asks for it has returned first.
  scheduledLogout_ = state_.scheduler().post([this] { deps_.startLogout(); });
}

}  // namespace ulvi::user_store_parts
