// The logout (kiosk and normal paths) of the user session store.

#include "ulvi_common/domain/store/auth/user_store_logout.h"

#include <malloc.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_cache_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/user_store_credentials.h"
#include "ulvi_common/domain/store/auth/user_store_lifetime.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/utils/bench_probe.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::user_store_parts {

namespace {

// The maker's organization label.
constexpr std::string_view kMakerOrganization = "karvo";

// The logout's later heap trims, counted from its own: what the session held still goes over the next seconds
// (the stopped syncers' requests coming back cancelled, a fleet answer decoded meanwhile putting the kept parser
// back, the alert store's last slices, widgets destroyed at idle), and with an accessibility client on the bus
// (a screen reader, the real-input harness) the accessibility bridge lets the closed screens' accessible objects
// go only when its 15 s leases on them end: those small blocks sat between the session's freed ones, so that a
// trim after them gave back some 20 MB that the trims before could not.
constexpr base::async::Millis kLateTrims[] = {base::async::Millis{10000}, base::async::Millis{20000}};

// Every "LOGOUT:" line starts with the door symbol.
void logLogout(std::string_view text) { Logger::instance().user("\U0001F6AA " + std::string(text)); }
void logLogoutError(std::string_view text, std::exception_ptr failure) {
  Logger::instance().userError(text, LogError(std::move(failure)));
}

std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The stores have just let go of the session's alerts, fleet and users (hundreds of megabytes at a large
// customer). The JSON reader keeps the buffers of the last large answer it read (the fleet's: about 50 MB at
// 2,000 rooms) for the next, and glibc keeps freed small blocks for the process: both would stay until the next
// login without this.
void returnFreedHeap() {
  base::json::releaseKeptParser();
  malloc_trim(0);
  // Trimmed again later, on a worker as the fleet poller's trim is: a trim holds the arena's lock, not the loop.
  for (const auto wait : kLateTrims)
    base::async::Scheduler::current()
        .after(wait,
               [] {
                 base::async::Scheduler::current().runOnWorker([] {
                   base::json::releaseKeptParser();
                   malloc_trim(0);
                 });
               })
        .detach();
}

}  // namespace

LogoutFlow::LogoutFlow(SessionState& state, SessionCredentials& credentials, SessionLifetime& lifetime, Deps deps)
    : state_(state), credentials_(credentials), lifetime_(lifetime), deps_(std::move(deps)) {}

bool LogoutFlow::takesKioskLogoutPath(const std::shared_ptr<User>& leaving) const {
  return base::rx::untracked([&] {
    if (!state_.isKioskable.peek()) return false;
    const auto kiosk = state_.kioskUser();
    if (!kiosk) return false;
    // Nobody's record held (a hand-back to the kiosk that failed halfway): the kiosk path restarts the kiosk's
    // syncers and shows the kiosk, where the normal path would leave a kiosk with its syncers stopped.
    if (!leaving) return true;
    const auto& label = leaving->organizationLabel();
    if (label && *label == kMakerOrganization) return true;
    return label && kiosk->organizationLabel() && *kiosk->organizationLabel() == *label;
  });
}

base::async::Task<void> LogoutFlow::clearFleetCacheOf(std::optional<std::string> username) {
  auto cache = deps_.fleetCache.get();
  // The user's record is gone by now, so the manager is told whose entries to delete.
  if (!cache || !username || username->empty()) co_return;
  co_await cache->clearCachesOfUser(*username);
  logLogout("LOGOUT: Fleet cache cleared for the user who logged out");
}

base::async::Task<void> LogoutFlow::clearSessionStores() {
  // A store a loop turn: at a large customer's scale each clear (and the reactions it runs) takes tens of
  // milliseconds, and the screens' teardown, which the tokens' clear starts, took the turn before.
  for (int step = 0; step < SessionState::kLogoutClearSteps; ++step) {
    co_await base::async::yieldOnce();
    state_.clearSessionStoreStep(step);
    bench_probe::mark("logout store cleared " + std::to_string(step));
  }
  co_await base::async::yieldOnce();
  returnFreedHeap();
  bench_probe::mark("logout heap returned");
}

base::async::Task<void> LogoutFlow::logout() {
  if (logoutRun_) {
    // One logout at a time: a second one (the inactivity timer, a who-am-I expiry, a button) waits for it.
    logLogout("LOGOUT: A logout is running, joining it");
    auto running = *logoutRun_;
    co_await running.future();
    co_return;
  }
  base::async::Completer<void> run;
  logoutRun_ = run;
  std::exception_ptr failure;
  try {
    co_await runLogout();
  } catch (...) {
    failure = std::current_exception();
  }
  logoutRun_.reset();
  run.complete();
  if (failure) std::rethrow_exception(failure);
}

base::async::Task<void> LogoutFlow::runLogout() {
  credentials_.suppressNextAutomaticBiometrics();
  logLogout("LOGOUT: Starting logout process");
  isLoggingOut_ = true;
  std::exception_ptr failure;
  try {
    // The user who logs out, as the logout begins.
    const auto leaving = base::rx::untracked([&] { return state_.user(); });
    const std::optional<std::string> leavingUsername = leaving ? leaving->username() : std::nullopt;
    bool done = false;
    if (takesKioskLogoutPath(leaving)) {
      std::exception_ptr kioskFailure;
      try {
        co_await logoutKioskPath(leavingUsername);
        done = true;
      } catch (...) {
        kioskFailure = std::current_exception();
      }
      if (kioskFailure) logLogoutError("Error during kiosk login", kioskFailure);
    }
    if (!done) co_await logoutNormalPath(leavingUsername);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logLogoutError("Error during logout", failure);
    try {
      if (deps_.errorStore) deps_.errorStore->setErrorMessage("Logout failed: " + describe(failure));
    } catch (...) {
      isLoggingOut_ = false;
      throw;
    }
  }
  isLoggingOut_ = false;
}

base::async::Task<void> LogoutFlow::logoutKioskPath(std::optional<std::string> leavingUsername) {
  logLogout("LOGOUT: Taking kiosk logout path (will keep kiosk syncers running)");
  logLogout("LOGOUT: Clearing USER JWT only (keeping kiosk JWT)");
  base::rx::action("_UserStore.logout", [&] { state_.clearUserTokens(); });

  logLogout("LOGOUT: Stopping user syncers temporarily");
  try {
    if (auto registry = deps_.syncers.get()) registry->logout();
    logLogout("LOGOUT: User syncers stopped");
  } catch (...) {
    logLogoutError("Error stopping syncers during kiosk logout", std::current_exception());
  }

  logLogout("LOGOUT: Clearing stores for kiosk logout");
  co_await clearSessionStores();
  co_await clearFleetCacheOf(std::move(leavingUsername));
  logLogout("LOGOUT: Stores and caches cleared for kiosk logout");

  logLogout("LOGOUT: Kiosk JWT valid, restarting syncers");
  lifetime_.stopMonitoring();
  base::rx::action("_UserStore.logout", [&] { state_.success.set(false); });
  try {
    if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(false);
  } catch (...) {
    logLogoutError("Error persisting login status during kiosk logout", std::current_exception());
  }

  try {
    // Only kiosk JWTs are left: the registry starts the kiosk's own syncers.
    if (auto registry = deps_.syncers.get()) co_await registry->initialize();
    logLogout("LOGOUT: Syncers restarted with kiosk JWT");
  } catch (...) {
    logLogoutError("Error restarting syncers after kiosk logout", std::current_exception());
  }

  state_.notifyListeners();
  isLoggingOut_ = false;
  try {
    if (auto r = deps_.router.get()) r->go("/kiosk");
  } catch (...) {
    logLogoutError("Error navigating to kiosk after logout", std::current_exception());
  }
}

base::async::Task<void> LogoutFlow::logoutNormalPath(std::optional<std::string> leavingUsername) {
  logLogout("LOGOUT: Taking normal logout path");
  Logger::instance().user("xxxxx logout() -- performing normal logout");

  lifetime_.stopMonitoring();
  base::rx::action("_UserStore.logout", [&] { state_.success.set(false); });
  try {
    if (deps_.saveLoginStatusUseCase) co_await deps_.saveLoginStatusUseCase->execute(false);
  } catch (...) {
    logLogoutError("Error persisting login status during logout", std::current_exception());
  }

  // The syncers stop before the tokens they send go.
  logLogout("LOGOUT: Stopping syncers before clearing JWT");
  try {
    if (auto registry = deps_.syncers.get()) registry->logout();
    logLogout("LOGOUT: Syncers stopped");
  } catch (...) {
    logLogoutError("Error stopping syncers during logout", std::current_exception());
  }

  // A desktop shows the login page at the end: its screens close first, on a turn of their own, so that none
  // of them runs its reactions to the tokens' and stores' clear (an open events list listed its alerts again
  // when the tokens went, in their clear's turn).
  const bool onLinuxKiosk = state_.linuxKiosk();
  if (!onLinuxKiosk) {
    co_await base::async::yieldOnce();
    try {
      if (auto r = deps_.router.get()) r->closeScreens();
    } catch (...) {
      logLogoutError("Error navigating to login after logout", std::current_exception());
    }
    bench_probe::mark("logout screens closed");
  }
  co_await base::async::yieldOnce();

  try {
    if (auto metrics = deps_.networkMetrics.get()) metrics->stopTimers();
    logLogout("LOGOUT: NetworkMetricsService timers stopped");
  } catch (...) {
    logLogoutError("Error stopping NetworkMetricsService during logout", std::current_exception());
  }

  logLogout("LOGOUT: Clearing users and JWT from TokenStore");
  base::rx::action("_UserStore.logout", [&] {
    state_.clearUserTokens();
    if (!onLinuxKiosk) state_.clearKioskTokens();
  });
  if (onLinuxKiosk) logLogout("LOGOUT: Keeping kiosk JWT intact on kiosk device");
  // The screens went with the tokens (the root view's reaction shows the login page).
  bench_probe::mark("logout tokens cleared");

  try {
    logLogout("LOGOUT: Clearing stores for normal logout");
    // The alerts, let go a slice a turn, are handed back by their store once the last slice is gone.
    co_await clearSessionStores();
    co_await clearFleetCacheOf(std::move(leavingUsername));
    logLogout("LOGOUT: Stores and caches cleared for normal logout");
  } catch (...) {
    logLogoutError("Error clearing stores during logout", std::current_exception());
  }

  state_.notifyListeners();

  try {
    const bool kioskHeld = base::rx::untracked([&] { return state_.kioskUser() != nullptr; });
    if (onLinuxKiosk && !kioskHeld) {
      logLogout("LOGOUT: Navigating to login page (kiosk device but no kioskUser - avoiding blank screen)");
      if (auto r = deps_.router.get()) r->go("/login");
    } else if (!onLinuxKiosk) {
      logLogout("LOGOUT: Navigating to login page (non-kiosk device)");
      if (auto r = deps_.router.get()) r->go("/login");
    }
  } catch (...) {
    logLogoutError("Error navigating to login after logout", std::current_exception());
  }

  // A Linux kiosk that keeps its kiosk account ends as the kiosk path does: the stopped syncers start again on
  // the kiosk's JWTs and the kiosk is shown, instead of a kiosk screen without data.
  const bool kioskKept = onLinuxKiosk && base::rx::untracked([&] { return state_.kioskUser() != nullptr; });
  if (kioskKept) {
    try {
      if (auto registry = deps_.syncers.get()) co_await registry->initialize();
      logLogout("LOGOUT: Syncers restarted with kiosk JWT");
    } catch (...) {
      logLogoutError("Error restarting syncers after logout", std::current_exception());
    }
    try {
      if (auto r = deps_.router.get()) r->go("/kiosk");
    } catch (...) {
      logLogoutError("Error navigating to kiosk after logout", std::current_exception());
    }
  }

  // A kiosk machine whose kiosk session was lost gets it back.
  const bool regainKiosk =
      base::rx::untracked([&] { return !state_.isKioskLoggedIn() && state_.isKioskDevice.peek(); });
  if (regainKiosk) {
    if (auto auth = deps_.kioskAuth.get()) co_await auth->checkAuthentication();
    try {
      if (auto r = deps_.router.get()) r->go("/kiosk");
    } catch (...) {
      logLogoutError("Error navigating to kiosk after logout", std::current_exception());
    }
    state_.notifyListeners();
  }

  isLoggingOut_ = false;
}

}  // namespace ulvi::user_store_parts
