/*
 * Fills the overlay's set of functions from the service locator, so that the tabs need not know
 * where their data and actions come from. The user store, login history, fleet store and syncer
 * registry are looked up once, here; the fleet cache, network metrics and token store are looked
 * up when a function runs, so a later registration is seen. A missing service shows as null,
 * false, an empty value, an exception or an unset function, depending on the entry. The two
 * factories at the end reuse entries set before them, so the order of assignments matters.
 */
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"

#include <utility>

#include "base/json/json.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/commands.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/fleet_cache_manager/fleet_cache_manager.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::debug_overlay {

// Several functions keep a plain pointer to `locator`, so it must outlive the result and its
// copies.
DebugOverlaySources DebugOverlaySources::fromLocator(di::ServiceLocator& locator) {
  DebugOverlaySources s;
  // The functions below capture this result, so a user store registered after this call is not
  // picked up by them.
  const auto users = locator.tryGet<UserStore>();
  s.user = [users]() -> std::shared_ptr<User> { return users ? users->user() : nullptr; };
  s.isLoggedIn = [users] { return users && users->isLoggedIn(); };
  s.isKioskDevice = [users] { return users && users->isKioskDevice(); };
  s.jwtLifetime = [users](JwtServer server) { return users ? users->jwtLifetime(server) : JwtLifetime{}; };
  const auto history = locator.tryGet<LoginHistoryStore>();
  s.loginHistory = [history]() -> const base::rx::ObservableList<UserLoginRecord>* {
    return history ? &history->loginHistory() : nullptr;
  };
  s.packageInfo = [] { return KarvoApp::packageInfo(); };
  s.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  s.platformName = [] { return std::string("linux"); };
  s.runner = std::make_shared<base::sys::GioProcessRunner>();
  s.tevractl = tevractlProgram();
  s.access.user = s.user;
  di::ServiceLocator* l = &locator;
  // The captured `l` lives in the function object, not in the coroutine's frame, so that object
  // must stay alive until the body has read it. The local `manager` then holds the cache manager
  // across the await.
  s.fleetCacheStats = [l]() -> base::async::Task<base::json::Json> {
    auto manager = l->tryGet<FleetCacheManager>();
    if (!manager) throw std::runtime_error("no fleet cache manager");
    co_return co_await manager->getCacheStats();
  };
  s.networkMetrics = [l]() -> NetworkMetricsService* { return l->tryGet<NetworkMetricsService>().get(); };
  s.fleetStore = locator.tryGet<FleetStore>();
  s.syncers = locator.tryGet<syncer::KarvoDataSyncerStore>();
  s.clearAlertCaches = []() -> base::async::Task<void> { co_await sp::AlertCacheManager{}.clearAllCaches(); };

  // The token store is looked up when the wipe is built, the history and the kiosk login service
  // at each call of their getters.
  auto wipe = [l] {
    return LocalAuthWipe{l->tryGet<TokenStore>(), KarvoSecureStorage::shared(),
                         [l] { return l->tryGet<LoginHistoryStore>().get(); },
                         [l] { return l->tryGet<KioskAuthService>().get(); }};
  };
  const auto terminator = std::make_shared<usecase::OrderlyApplicationTerminator>();
  // `s` is copied as it stands here: user, isKioskDevice and access are already set, while
  // anything assigned further down is absent from the copy.
  s.kioskReset = [l, s, wipe, terminator, users] {
    KioskResetTabStore::Services k;
    k.isKioskDevice = s.isKioskDevice;
    k.user = s.user;
    k.tokens = l->tryGet<TokenStore>();
    k.move = [l](usecase::UpdateKioskDefaultOrganizationParams params) -> base::async::Task<usecase::KioskMoveResult> {
      auto useCase = l->tryGet<usecase::UpdateKioskDefaultOrganizationUseCase>();
      if (!useCase) throw std::runtime_error("UpdateKioskDefaultOrganizationUseCase is not registered");
      co_return co_await useCase->moveAccount(std::move(params));
    };
    k.wipe = wipe();
    // Without a user store this stays an empty function, which has to be tested before a call.
    if (users) k.logoutUser = [users] { return users->logout(); };
    k.terminator = terminator;
    k.access = s.access;
    return k;
  };
  s.security = [l, s, wipe, terminator, users, history] {
    SecurityTabStore::Services c;
    c.user = s.user;
    c.isLoggedIn = s.isLoggedIn;
    c.kioskUser = [users]() -> std::shared_ptr<User> { return users ? users->kioskUser() : nullptr; };
    c.isKioskLoggedIn = [users] { return users && users->isKioskLoggedIn(); };
    c.isKioskDevice = s.isKioskDevice;
    c.tokens = l->tryGet<TokenStore>();
    c.sortedLoginHistory = [history] {
      return history ? history->sortedLoginHistory() : std::vector<UserLoginRecord>{};
    };
    if (history) {
      c.clearUserData = [history](std::string username) { return history->clearUserData(std::move(username)); };
      c.clearAllHistory = [history] { return history->clearAllHistory(); };
    }
    c.wipe = wipe();
    if (users) c.resetUserStore = [users] { users->reset(); };
    // Goes through fleets, alerts and filters in that order and ends at the first store that is
    // not registered.
    c.clearSessionStores = [l] {
      if (auto fleet = l->tryGet<FleetStoreSessionInterface>())
        fleet->clearStore();
      else
        return;
      if (auto alerts = l->tryGet<AlertStoreSessionInterface>())
        alerts->clearAlerts();
      else
        return;
      if (auto filters = l->tryGet<AlertFilterStoreSessionInterface>()) filters->clearFilters();
    };
    c.terminator = terminator;
    c.access = s.access;
    return c;
  };
  return s;
}

}  // namespace ulvi::debug_overlay
