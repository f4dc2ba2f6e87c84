#include "tevra/presentation/my_app/presentation_layer_injection.h"

#include <gtkmm/box.h>

#include <utility>

#include "tevra/presentation/features/admin/di/module/store_module.h"
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_registration.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/discovery/discovery_registration.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "tevra/services/discovery/sources/discovery_sources_registration.h"
#include "tevra/services/support/support_relay_registration.h"
#include "tevra/services/support/support_relay_watcher.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/login/smart/store/kiosk_login_stores.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"
#include "ulvi_common/presentation/top_bar/store/app_shell_registration.h"
#include "ulvi_common/services/tracking/admin_action_tracking_service.h"

namespace tevra::presentation::my_app {

std::unique_ptr<Gtk::Widget> topBarTrailingFor(const std::optional<std::string>& path,
                                               const std::function<std::unique_ptr<Gtk::Widget>()>& chip) {
  if (path && path->find("/sotra") != std::string::npos && chip) {
    if (auto widget = chip()) return widget;
  }
  auto empty = std::make_unique<Gtk::Box>();
  empty->show();
  return empty;
}

base::async::Task<void> PresentationLayerInjection::configurePresentationLayerInjection(
    ulvi::di::ServiceLocator& locator, PresentationLayerOptions options) {
  co_await tevra::admin::StoreModule::configureStoreModuleInjection(locator);
  ulvi::registerSplashStore(locator);
  ulvi::registerAppShellStores(locator);
  ulvi::registerKioskLoginStores(locator);
  ulvi::registerKioskProvisioningService(locator);
  tevra::kiosk::follow_up::registerFollowUpStores(locator);
  tevra::kiosk::registerRoomDetailsStore(locator);
  // The stock care units of each organization, for the Sotra sensor tools: one cache for the process.
  tevra::admin::sotra::registerStockRoomsetsStore(locator);
  // The sensor cards' help card: the one process-wide service, also found through the locator.
  locator.registerLazySingletonIfAbsent<tevra::kiosk::SensorTooltipService>([] {
    return std::shared_ptr<tevra::kiosk::SensorTooltipService>(std::shared_ptr<void>(),
                                                               &tevra::kiosk::SensorTooltipService::instance());
  });
  if (!locator.isRegistered<ulvi::ChatStore>()) ulvi::registerChatStore(locator);
  if (!locator.isRegistered<services::discovery::SensorDiscoveryService>()) {
    services::discovery::registerDiscoverySources(locator);
    // The discovery service lazily, and its watcher made, started and registered now.
    services::discovery::registerDiscoveryServices(locator);
  }
  if (!locator.isRegistered<services::bluetooth::BtClientStore>())
    services::bluetooth::registerBluetoothServices(locator);
  // The support relay after discovery and the pool: its heartbeat reads the nearby sensors. It needs the session's
  // preferences, user store and relay bus, which a bare locator (some tests) does not hold.
  if (!locator.isRegistered<services::support::SupportRelayWatcher>() &&
      locator.isRegistered<ulvi::SharedPreferenceHelper>() && locator.isRegistered<ulvi::UserStore>() &&
      locator.isRegistered<ulvi::sse::RelaySessionEventBus>())
    services::support::registerSupportRelay(locator);
  if (!locator.isRegistered<services::bluetooth::BtAutoApplyService>())
    services::bluetooth::registerBtAutoApplyService(locator);
  // The login screen's PIN offer and the profile menu's change of PIN share it, so both store for the same
  // PIN login.
  locator.registerLazySingletonIfAbsent<ulvi::PinSetupService>([l = &locator] {
    return ulvi::makePinSetupService(*l, [](std::string user) {
      return ulvi::AdminActionTrackingService::instance().trackPinSetup(std::move(user));
    });
  });
  if (!locator.isRegistered<ui::ShellChrome>()) {
    auto chrome = std::make_shared<ui::ShellChrome>(std::move(options.chrome));
    chrome->topBarTrailingBuilder = [routePath = options.routePath, chip = options.discoveryStatusChip](Gtk::Widget&) {
      return topBarTrailingFor(routePath ? routePath() : std::nullopt, chip);
    };
    locator.registerSingleton<ui::ShellChrome>(std::move(chrome));
  }
  co_return;
}

}  // namespace tevra::presentation::my_app
