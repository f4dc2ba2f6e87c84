// The logout (kiosk and normal paths) and the impersonation by a maker administrator of the user session store.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// The maker's organization label.
constexpr std::string_view kMakerOrganization = "karvo";

// Every "LOGOUT:" line starts with the door symbol.
void logLogout(std::string_view text) { Logger::instance().user("\U0001F6AA " + std::string(text)); }
void logLogoutError(std::string_view text, std::exception_ptr failure) {
  Logger::instance().userError(text, LogError(std::move(failure)));
}

// Every impersonation line starts with the mask symbol.
std::string masked(std::string_view text) { return "\U0001F3AD " + std::string(text); }

std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out + "]";
}

}  // namespace

// ---- logout ----

bool UserStore::takesKioskLogoutPath(const std::shared_ptr<User>& leaving) const {
  return base::rx::untracked([&] {
    if (!isKioskable_.peek()) return false;
    const auto kiosk = kioskUser();
    if (!kiosk) return false;
    // Nobody's record held (a hand-back to the kiosk that failed halfway): the kiosk path restarts the kiosk's
    // syncers and shows the kiosk, where the normal path would leave a kiosk with its syncers stopped.
    if (!leaving) return true;
    const auto& label = leaving->organizationLabel();
    if (label && *label == kMakerOrganization) return true;
    return label && kiosk->organizationLabel() && *kiosk->organizationLabel() == *label;
  });
}

base::async::Task<void> UserStore::clearFleetCacheOf(std::optional<std::string> username) {
  auto cache = fleetCache();
  // The user's record is gone by now, so the manager is told whose entries to delete.
  if (!cache || !username || username->empty()) co_return;
  co_await cache->clearCachesOfUser(*username);
  logLogout("LOGOUT: Fleet cache cleared for the user who logged out");
}

base::async::Task<void> UserStore::logout() {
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

base::async::Task<void> UserStore::runLogout() {
  base::rx::action("_UserStore.logout", [&] { suppressAutomaticBiometrics_.set(true); });
  logLogout("LOGOUT: Starting logout process");
  isLoggingOut_ = true;
  std::exception_ptr failure;
  try {
    // The user who logs out, as the logout begins.
    const auto leaving = base::rx::untracked([&] { return user(); });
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
      if (errorStore_) errorStore_->setErrorMessage("Logout failed: " + describe(failure));
    } catch (...) {
      isLoggingOut_ = false;
      throw;
    }
  }
  isLoggingOut_ = false;
}

base::async::Task<void> UserStore::logoutKioskPath(std::optional<std::string> leavingUsername) {
  logLogout("LOGOUT: Taking kiosk logout path (will keep kiosk syncers running)");
  logLogout("LOGOUT: Clearing USER JWT only (keeping kiosk JWT)");
  base::rx::action("_UserStore.logout", [&] { clearUserTokens(); });

  logLogout("LOGOUT: Stopping user syncers temporarily");
  try {
    if (auto registry = syncers()) registry->logout();
    logLogout("LOGOUT: User syncers stopped");
  } catch (...) {
    logLogoutError("Error stopping syncers during kiosk logout", std::current_exception());
  }

  logLogout("LOGOUT: Clearing stores for kiosk logout");
  base::rx::action("_UserStore.logout", [&] { clearSessionStores(); });
  co_await clearFleetCacheOf(std::move(leavingUsername));
  logLogout("LOGOUT: Stores and caches cleared for kiosk logout");

  logLogout("LOGOUT: Kiosk JWT valid, restarting syncers");
  if (auto manager = activityManager()) manager->stopMonitoring();
  base::rx::action("_UserStore.logout", [&] { success_.set(false); });
  try {
    if (saveLoginStatusUseCase_) co_await saveLoginStatusUseCase_->execute(false);
  } catch (...) {
    logLogoutError("Error persisting login status during kiosk logout", std::current_exception());
  }

  try {
    // Only kiosk JWTs are left: the registry starts the kiosk's own syncers.
    if (auto registry = syncers()) co_await registry->initialize();
    logLogout("LOGOUT: Syncers restarted with kiosk JWT");
  } catch (...) {
    logLogoutError("Error restarting syncers after kiosk logout", std::current_exception());
  }

  notifyListeners();
  isLoggingOut_ = false;
  try {
    if (auto r = router()) r->go("/kiosk");
  } catch (...) {
    logLogoutError("Error navigating to kiosk after logout", std::current_exception());
  }
}

base::async::Task<void> UserStore::logoutNormalPath(std::optional<std::string> leavingUsername) {
  logLogout("LOGOUT: Taking normal logout path");
  Logger::instance().user("xxxxx logout() -- performing normal logout");

  if (auto manager = activityManager()) manager->stopMonitoring();
  base::rx::action("_UserStore.logout", [&] { success_.set(false); });
  try {
    if (saveLoginStatusUseCase_) co_await saveLoginStatusUseCase_->execute(false);
  } catch (...) {
    logLogoutError("Error persisting login status during logout", std::current_exception());
  }

  // The syncers stop before the tokens they send go.
  logLogout("LOGOUT: Stopping syncers before clearing JWT");
  try {
    if (auto registry = syncers()) registry->logout();
    logLogout("LOGOUT: Syncers stopped");
  } catch (...) {
    logLogoutError("Error stopping syncers during logout", std::current_exception());
  }

  try {
    if (auto metrics = networkMetrics()) metrics->stopTimers();
    logLogout("LOGOUT: NetworkMetricsService timers stopped");
  } catch (...) {
    logLogoutError("Error stopping NetworkMetricsService during logout", std::current_exception());
  }

  logLogout("LOGOUT: Clearing users and JWT from TokenStore");
  const bool onLinuxKiosk = linuxKiosk();
  base::rx::action("_UserStore.logout", [&] {
    clearUserTokens();
    if (!onLinuxKiosk) clearKioskTokens();
  });
  if (onLinuxKiosk) logLogout("LOGOUT: Keeping kiosk JWT intact on kiosk device");

  try {
    logLogout("LOGOUT: Clearing stores for normal logout");
    base::rx::action("_UserStore.logout", [&] { clearSessionStores(); });
    co_await clearFleetCacheOf(std::move(leavingUsername));
    logLogout("LOGOUT: Stores and caches cleared for normal logout");
  } catch (...) {
    logLogoutError("Error clearing stores during logout", std::current_exception());
  }

  notifyListeners();

  try {
    const bool kioskHeld = base::rx::untracked([&] { return kioskUser() != nullptr; });
    if (onLinuxKiosk && !kioskHeld) {
      logLogout("LOGOUT: Navigating to login page (kiosk device but no kioskUser - avoiding blank screen)");
      if (auto r = router()) r->go("/login");
    } else if (!onLinuxKiosk) {
      logLogout("LOGOUT: Navigating to login page (non-kiosk device)");
      if (auto r = router()) r->go("/login");
    }
  } catch (...) {
    logLogoutError("Error navigating to login after logout", std::current_exception());
  }

  // A Linux kiosk that keeps its kiosk account ends as the kiosk path does: the stopped syncers start again on
  // the kiosk's JWTs and the kiosk is shown, instead of a kiosk screen without data.
  const bool kioskKept = onLinuxKiosk && base::rx::untracked([&] { return kioskUser() != nullptr; });
  if (kioskKept) {
    try {
      if (auto registry = syncers()) co_await registry->initialize();
      logLogout("LOGOUT: Syncers restarted with kiosk JWT");
    } catch (...) {
      logLogoutError("Error restarting syncers after logout", std::current_exception());
    }
    try {
      if (auto r = router()) r->go("/kiosk");
    } catch (...) {
      logLogoutError("Error navigating to kiosk after logout", std::current_exception());
    }
  }

  // A kiosk machine whose kiosk session was lost gets it back.
  const bool regainKiosk = base::rx::untracked([&] { return !isKioskLoggedIn() && isKioskDevice_.peek(); });
  if (regainKiosk) {
    if (auto auth = kioskAuth()) co_await auth->checkAuthentication();
    try {
      if (auto r = router()) r->go("/kiosk");
    } catch (...) {
      logLogoutError("Error navigating to kiosk after logout", std::current_exception());
    }
    notifyListeners();
  }

  isLoggingOut_ = false;
}

// ---- impersonation ----

base::async::Task<void> UserStore::impersonate(std::string organizationLabel, std::string source,
                                               std::string username) {
  if (sessionFlowRunning_) {
    smartPrint(masked("IMPERSONATE: A login or impersonation is running, this one is ignored"));
    co_return;
  }
  SessionFlowGuard flow(sessionFlowRunning_);
  smartPrint(masked("IMPERSONATE: starting for " + username + "@" + organizationLabel + " (source=" + source + ")"));
  // Only the maker's administrators may act as someone else; the check comes before any request.
  if (!base::rx::untracked([&] { return isKarvoAdmin(); }))
    throw std::runtime_error("UserStore.impersonate: only a maker administrator may impersonate");
  auto useCase = impersonateUserUseCase();
  if (!useCase) throw std::runtime_error("UserStore.impersonate: no impersonation use case available");
  // Nothing changes when no server minted a token: the failure passes on from here.
  ImpersonateResult result = co_await useCase->execute(organizationLabel, source, username);

  try {
    base::rx::action("_UserStore.impersonate", [&] { clearSessionStores(); });
  } catch (const std::exception& e) {
    Logger::instance().userError("impersonate: error clearing stores", e);
  }

  // The administrator's own user tokens make way for the minted ones; other base URLs and the kiosk half stay.
  const SourceKeys keys = serverKeys();
  base::rx::action("_UserStore.impersonate", [&] {
    for (const auto& url : {keys.broker, keys.logistic, keys.openapi}) {
      if (!url) continue;
      tokenStore().clearUserJWT(*url);
      tokenStore().clearUser(*url);
    }
    for (const auto& [url, jwt] : result.jwts) {
      tokenStore().setUserJWT(url, jwt);
      for (const auto& [userUrl, record] : result.users)
        if (userUrl == url && record) tokenStore().setUser(url, record);
    }
  });

  if (saveLoginStatusUseCase_) co_await saveLoginStatusUseCase_->execute(true);

  // The impersonated organization first, then the user's other organizations, each once.
  std::vector<OrganizationSummary> organizations;
  organizations.push_back(OrganizationSummary{organizationLabel, std::nullopt, result.source, std::nullopt});
  if (result.user && result.user->extraOrganization()) {
    for (const auto& extra : *result.user->extraOrganization()) {
      if (!extra.organizationLabel || extra.organizationLabel->empty()) continue;
      bool known = false;
      for (const auto& entry : organizations) known = known || entry.label == *extra.organizationLabel;
      if (!known)
        organizations.push_back(
            OrganizationSummary{*extra.organizationLabel, std::nullopt, result.source, std::nullopt});
    }
  }
  auto fleet = fleetStore();
  if (fleet) fleet->populateOrganizationsLight(std::move(organizations));

  base::rx::action("_UserStore.impersonate", [&] {
    success_.set(true);
    email_.set(result.user ? result.user->email() : std::nullopt);
    userOrgLabel_.set(result.user ? result.user->organizationLabel() : std::nullopt);
    isSyncingAfterLogin_.set(true);
    setSyncStep("syncing_organizations", 0.4);
  });
  notifyListeners();

  std::exception_ptr failure;
  try {
    co_await impersonationSync(fleet);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The overlay must not stay up over a failed synchronisation; its last step stays for the error report.
    base::rx::action("_UserStore.impersonate", [&] { isSyncingAfterLogin_.set(false); });
    notifyListeners();
    std::rethrow_exception(failure);
  }
  smartPrint(masked("IMPERSONATE: complete"));
}

base::async::Task<void> UserStore::impersonationSync(std::shared_ptr<FleetStoreSessionInterface> fleet) {
  auto registry = syncers();
  const auto count = [&] { return std::to_string(registry ? registry->syncerCount() : 0); };
  printLine(masked("IMPERSONATE: about to restartSyncers (current syncers count: " + count() + ")"));
  if (registry) co_await registry->restartSyncers();
  printLine(masked("IMPERSONATE: after restartSyncers, syncers count: " + count() +
                   ", types: " + joined(registry ? registry->syncerTypeNames() : std::vector<std::string>{})));

  setSyncStep("loading_organizations", 0.6);
  notifyListeners();

  if (registry) {
    KarvoDataSyncerStoreInterface::StatusCallback onStatusUpdate = [this](const std::vector<base::json::Json>& s) {
      setSyncApiStatuses(s);
      notifyListeners();
    };
    co_await registry->waitInitialLoad(std::move(onStatusUpdate));
  }
  printLine(masked("IMPERSONATE: after waitInitialLoad, fleetStore.organizationList size: " +
                   std::to_string(fleet ? fleet->organizationListSize() : 0)));

  base::rx::action("_UserStore.impersonate", [&] {
    setSyncStep("complete", 1.0);
    isSyncingAfterLogin_.set(false);
  });
  notifyListeners();
}

}  // namespace ulvi
