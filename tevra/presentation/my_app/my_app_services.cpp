/*
 * Builds the set of callables through which the root view reaches the session, the fleet, the
 * router and the kiosk services. The user and fleet stores are fetched once and captured by the
 * callables, while several other services are looked up in the locator at each call, so they may
 * be registered later. Session and fleet values are read when a callable runs, not when the set is
 * built. The router and the locator are held as plain pointers and must outlive the result. The
 * shell's hooks are moved in at the end as they came.
 */
#include "tevra/presentation/my_app/my_app_services.h"

#include <memory>
#include <utility>

#include "base/rx/reaction.h"
#include "tevra/presentation/my_app/app_router.h"
#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "ulvi_common/core/extensions/overlay_manager.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/kiosk/health_check_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/login/user_activity_manager.h"
#include "ulvi_common/services/tracking/event_tracking_init.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;

// Forwards to the service and shares its ownership, so monitoring can still be stopped after the
// creator has dropped its own reference.
class HealthCheck final : public HealthCheckRunner {
 public:
  explicit HealthCheck(std::shared_ptr<ulvi::HealthCheckService> service) : service_(std::move(service)) {}
  void startMonitoring() override { service_->startMonitoring(); }
  void stopMonitoring() override { service_->stopMonitoring(); }

 private:
  std::shared_ptr<ulvi::HealthCheckService> service_;
};

Task<std::shared_ptr<HealthCheckRunner>> createHealthCheck() {
  // A null service becomes a null runner, because a wrapper around it would dereference null on
  // the first start or stop. An exception from the creation passes to whoever awaits this task.
  auto service = co_await ulvi::HealthCheckService::create();
  if (!service) co_return nullptr;
  co_return std::make_shared<HealthCheck>(std::move(service));
}

// Takes the task by value, so the coroutine itself owns it while waiting. This matters because the
// callers detach the result and keep nothing.
Task<void> ignoreFailure(Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // Usage events log their own failures; nothing of the session depends on them.
  }
}

// A value outside the enumerators leaves the switch like unknown does and also gives "unknown".
const char* apiTypeName(ulvi::ApiType type) {
  switch (type) {
    case ulvi::ApiType::ulvicore:
      return "ulvicore";
    case ulvi::ApiType::openAPI:
      return "openAPI";
    case ulvi::ApiType::unknown:
      break;
  }
  return "unknown";
}

}  // namespace

MyAppServices makeMyAppServices(ulvi::di::ServiceLocator& locator, AppRouter& router, ShellHooks hooks) {
  auto users = locator.get<ulvi::UserStore>();
  auto fleet = locator.get<ulvi::FleetStore>();
  // The kiosk file is optional and is looked up only here: if it is not registered by now, the
  // three members that depend on it stay unset for good.
  auto kioskFile = locator.tryGet<ulvi::KioskRoomsetConfigService>();
  ulvi::di::ServiceLocator* l = &locator;
  AppRouter* r = &router;

  MyAppServices s;
  s.isLoggedIn = [users] { return users->isLoggedIn(); };
  s.isKioskLoggedIn = [users] { return users->isKioskLoggedIn(); };
  s.isSyncingAfterLogin = [users] { return users->isSyncingAfterLogin(); };
  s.isKarvoAdmin = [users] { return users->isKarvoAdmin(); };
  // The username wins whenever it is set, even to an empty text; the email is used only without
  // one. With nobody logged in there is no key.
  s.userKey = [users]() -> std::optional<std::string> {
    auto user = users->user();
    if (!user) return std::nullopt;
    if (user->username()) return user->username();
    return user->email();
  };
  // Copies what the view needs at the moment of the call, so a later change of organization shows
  // only in a new snapshot.
  s.currentOrganization = [users, fleet]() -> std::optional<OrganizationSnapshot> {
    auto organization = fleet->currentOrganization();
    if (!organization) return std::nullopt;
    OrganizationSnapshot snapshot;
    snapshot.label = organization->organizationLabel();
    snapshot.apiInstanceType = apiTypeName(organization->apiInstanceType());
    const auto erp = organization->erpData();
    // Without ERP data or a licence section the field keeps its initial value, which leaves "not
    // configured" to be judged by the reader of the snapshot.
    if (erp && erp->licencing) snapshot.rawInactivitySeconds = erp->licencing->inactivityLogoutSeconds;
    snapshot.inactivityOverride = organization->inactivityLogoutOverride();
    // An admin gets both features whatever the organization says. For other users, an organization
    // of type ulvicore whose ERP data leaves hasOdooTicketing unset gives ticketing false and
    // sotra true.
    const bool karvoAdmin = users->isKarvoAdmin();
    snapshot.hasOdooTicketing = karvoAdmin || (erp && erp->hasOdooTicketing.value_or(false));
    snapshot.sotraEnabled = karvoAdmin || organization->apiInstanceType() == ulvi::ApiType::ulvicore;
    return snapshot;
  };
  s.isInactivityMonitoringEnabled = [users] { return users->isInactivityMonitoringEnabled(); };
  s.inactivityTimeout = [users] { return users->inactivityTimeout(); };
  s.setInactivityTimeout = [users](base::async::Millis timeout) { users->setInactivityTimeout(timeout); };
  s.setIsKioskDevice = [users](bool value) { users->setIsKioskDevice(value); };
  s.acceptDisclaimer = [users] { users->acceptDisclaimer(); };
  s.logout = [users] { return users->logout(); };
  s.clearNewLoginFlag = [fleet] { fleet->clearNewLoginFlag(); };
  s.followKioskRooms = [fleet] {
    // The value is dropped because the read itself is the purpose: it makes the reaction depend on
    // the grouped rooms. The caller receives the reaction and decides how long it lasts.
    return base::rx::autorun([fleet] { (void)fleet->roomsGroupedByRoomset(); }, {.name = "Kiosk rooms followed"});
  };

  // Before the first navigation the location is empty; it is answered with an empty path and never
  // parsed.
  s.currentRoutePath = [r] { return r->location().empty() ? std::string() : RouteLocation::parse(r->location()).path; };
  s.go = [r](const std::string& target) { r->go(target); };
  s.hasNavigator = [] { return true; };
  s.popPopupRoutes = [r] { r->navigator().host().closeAllDialogs(); };
  s.closeAllOverlays = [] { ulvi::OverlayManager::instance().closeAllOverlays(); };
  // The task is detached since no caller waits for it, so whatever fn captures must still be valid
  // when the frame comes.
  s.afterNextFrame = [r](std::function<void()> fn) { ui::afterNextFrame(r->scheduler(), std::move(fn)).detach(); };

  s.kioskAuthRegistered = [l] { return l->isRegistered<ulvi::KioskAuthService>(); };
  // The result of get is used without a test, so kioskAuthRegistered has to be asked first.
  s.checkKioskAuthentication = [l] { return l->get<ulvi::KioskAuthService>()->checkAuthentication(); };
  s.prepareKioskAuthentication = [l] {
    if (auto device = l->tryGet<ulvi::DeviceInfoService>()) device->gatherAhead();
  };
  s.createHealthCheck = [] { return createHealthCheck(); };

  // Only the address of the process-wide instance is kept; nothing here owns it.
  s.activityManager = &ulvi::UserActivityManager::instance();
  if (kioskFile) {
    s.kioskSessionTimeout = [kioskFile](const std::optional<std::string>& key) {
      return kioskFile->resolveSessionTimeout(key);
    };
    s.kioskUserTimeouts = [kioskFile] { return kioskFile->userSessionTimeoutMinutes(); };
    s.sessionTimeoutChanges = &kioskFile->sessionTimeoutChanges();
  }
  // This is the address of a member of the fleet store, valid only as long as that store lives.
  s.inactivityConfigChanges = &fleet->inactivityConfigChanges();

  // Looked up at each call, so a service registered later is found, and a missing one makes the
  // call do nothing.
  s.closeFloatingWindows = [l] {
    if (auto windows = l->tryGet<ulvi::FloatingWindowService>()) windows->closeAll();
  };
  s.unwatchAllFollowUps = [l] {
    if (auto followUps = l->tryGet<ulvi::MultiFollowUpStoreInterface>()) followUps->unwatchAll(true);
  };

  // Returns without waiting for the event to be sent. The wrapper goes inside detach so that a
  // failure ends there instead of leaving a task nobody observes.
  s.trackAppStart = [] { ignoreFailure(ulvi::EventTrackingInit::trackAppStart()).detach(); };
  s.trackAppClose = [] { ignoreFailure(ulvi::EventTrackingInit::trackAppClose()).detach(); };

  // An unset hook is passed on unset, with no substitute, so the test for an empty one belongs to
  // the code that calls it.
  s.clearDrawerTiles = std::move(hooks.clearDrawerTiles);
  s.configureDrawers = std::move(hooks.configureDrawers);
  s.rebuildAdminDrawers = std::move(hooks.rebuildAdminDrawers);
  s.initDeepLinks = std::move(hooks.initDeepLinks);
  s.handleCommandLineArgs = std::move(hooks.handleCommandLineArgs);
  s.listenDeepLinkTokens = std::move(hooks.listenDeepLinkTokens);
  s.hasPendingNavigation = std::move(hooks.hasPendingNavigation);
  s.processPendingNavigation = std::move(hooks.processPendingNavigation);
  s.disposeDeepLinks = std::move(hooks.disposeDeepLinks);
  s.demoModeActive = std::move(hooks.demoModeActive);
  s.populateDemoData = std::move(hooks.populateDemoData);
  s.handleWindowClose = std::move(hooks.handleWindowClose);
  s.addWindowListener = std::move(hooks.addWindowListener);
  s.startMemoryHeartbeat = std::move(hooks.startMemoryHeartbeat);
  s.runDevAutoFlow = std::move(hooks.runDevAutoFlow);
  return s;
}

}  // namespace tevra::presentation::my_app
