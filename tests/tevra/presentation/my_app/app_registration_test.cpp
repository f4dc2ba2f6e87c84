// The program's whole registration, as the start-up makes it, resolved: every store and service the shell's
// screens look up is there, and the session store finds every collaborator it asks for. A collaborator nobody
// registers fails here, not on a shared kiosk at the next login.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/storage/box_store.h"
#include "engine/messenger.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "karvo_bluetooth/platform.h"
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "tevra/presentation/my_app/app_router.h"
#include "tevra/presentation/my_app/app_router_registration.h"
#include "tevra/presentation/my_app/presentation_layer_injection.h"
#include "tevra/presentation/my_app/shell_wiring.h"
#include "tevra/services/desktop/window_screenshot.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/di/dependency_options.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/login/smart/store/kiosk_login_stores.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_service.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/kiosk/health_check_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/services/organization/organization_stats_service.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/utils/fleet_cache_manager/fleet_cache_manager.h"

namespace tevra::presentation::my_app {
namespace {

using ulvi::di::ServiceLocator;

// Registers the whole program into a fresh service locator, once as a desktop and once as a kiosk,
// then asks it for the types the screens need. registerAll() repeats the start-up's order, since
// later steps take what earlier ones made: the panel carries the overlay, the overlay the
// navigator, the navigator the router. The overlay, navigator, window and secure storage live in
// the fixture, while the locators are kept until the process ends. A second test follows one
// Bluetooth call from the application's side of a messenger to a fake plug-in.
class AppRegistrationTest : public ulvi::api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Made before any registration, because registerAll() hands this storage to the dependency
    // options in place of the machine's own key store.
    storage_ = memoryStorage();
    runEdition("tevra");
  }

  // What the start-up registers, in its order: the shell's panel, the cache boxes, the layers, the router over
  // the window's overlay, the window's screenshot, the presentation layer.
  void registerAll(ServiceLocator& l, bool kiosk) {
    auto panel = registerShellPanel(l);
    // Kept in the fixture and not in a local: the router is registered over a reference to the
    // navigator, which itself stands on this overlay, and both are needed after registerAll()
    // returns.
    overlay_ = std::make_unique<ui::OverlayHost>(*panel);
    navigator_ = std::make_unique<ui::Navigator>(*overlay_);
    auto boxes = std::make_shared<base::storage::BoxStore>();
    // The same box store goes to the locator and, through the lambda below, to the fleet cache
    // manager, so both work on one set of boxes.
    l.registerSingletonIfAbsent<base::storage::BoxStore>(boxes);
    ulvi::registerFleetCacheManager(l, [boxes] { return boxes; });
    ulvi::di::DependencyOptions options;
    // Captures the flag by value, as the options' function can be called after this method has
    // returned.
    options.isLinuxKiosk = [kiosk] { return kiosk; };
    // One file per kind of machine: the kiosk pass does not start from preferences the desktop
    // pass wrote in the same directory.
    options.preferencesPath = dir() / (kiosk ? "kiosk_preferences.json" : "desktop_preferences.json");
    options.secureStorage = storage_;
    // Run to its end before the router and the presentation layer are registered on top of it.
    run(ulvi::di::configureDependencies(l, options));
    registerAppRouter(l, *navigator_);
    services::desktop::registerWindowScreenshot(l, window_);
    run(PresentationLayerInjection::configurePresentationLayerInjection(l, PresentationLayerOptions{}));
  }
  // The language store's start-up choice runs on after the configuration: let it end before the store goes.
  void settle(ServiceLocator& l) {
    // Asks whether the store was made before fetching it, since get() could otherwise create it
    // here and start the very work this method waits for.
    if (!l.isCreated<ulvi::LanguageStore>()) return;
    auto language = l.get<ulvi::LanguageStore>();
    tevra::test::pumpManual(scheduler_, [&] { return language->isInitialized(); });
  }

  std::shared_ptr<ulvi::KarvoSecureStorage> storage_;
  Gtk::Window window_;
  std::unique_ptr<ui::OverlayHost> overlay_;
  std::unique_ptr<ui::Navigator> navigator_;
};

// Pairs a printable name with a lookup whose type is hidden in the function, so that one loop can
// try unrelated types and name the one that failed.
struct Resolved {
  const char* type;
  std::function<bool(ServiceLocator&)> resolves;
};

template <class T>
Resolved resolves(const char* type) {
  // A type that cannot be resolved counts as false through the null check, so the loop goes on and
  // reports the remaining ones too. The name is kept as a bare pointer, which is fine for the
  // string literals passed here.
  return {type, [](ServiceLocator& l) { return l.tryGet<T>() != nullptr; }};
}

TEST_F(AppRegistrationTest, EveryStoreAndServiceOfTheShellResolvesAndTheSessionMissesNoCollaborator) {
  // Expected on both kinds of machine. A new store or service that screens look up belongs here,
  // or in the list below if a desktop must not have it.
  const std::vector<Resolved> everywhere{
      resolves<ulvi::UserStore>("UserStore"),
      resolves<tevra::kiosk::follow_up::FollowUpStore>("FollowUpStore"),
      resolves<ulvi::PatternStore>("PatternStore"),
      resolves<ulvi::KioskPatternLoginStore>("KioskPatternLoginStore"),
      resolves<ulvi::KioskLoginDialogStore>("KioskLoginDialogStore"),
      resolves<ulvi::SmartPatternLoginStore>("SmartPatternLoginStore"),
      resolves<tevra::kiosk::RoomDetailsStore>("RoomDetailsStore"),
      resolves<ui::PanelController>("PanelController"),
      resolves<ulvi::NavDrawerStore>("NavDrawerStore"),
      resolves<ulvi::LoginHistoryStore>("LoginHistoryStore"),
      resolves<ulvi::SplashStore>("SplashStore"),
      resolves<ulvi::ProfileMenuStore>("ProfileMenuStore"),
      resolves<ulvi::WindowScreenshotInterface>("the window screenshot controller"),
      resolves<ulvi::KioskProvisioningService>("KioskProvisioningService"),
      resolves<ulvi::SmartPatternLoginService>("SmartPatternLoginService"),
      resolves<ulvi::OrganizationAnalyticsService>("OrganizationAnalyticsService"),
      resolves<ulvi::EventLoadingManager>("EventLoadingManager"),
      resolves<ulvi::LazyStatisticsLoader>("LazyStatisticsLoader"),
      resolves<ulvi::StockFleetHydrator>("StockFleetHydrator"),
      resolves<tevra::admin::sotra::StockRoomsetsStore>("StockRoomsetsStore"),
      resolves<tevra::kiosk::follow_up::MultiFollowUpStore>("MultiFollowUpStore"),
      resolves<tevra::kiosk::follow_up::SensorStore>("SensorStore"),
      resolves<tevra::kiosk::SensorTooltipService>("SensorTooltipService"),
      resolves<ui::ShellChrome>("the shell's chrome"),
      resolves<ulvi::PinSetupService>("PinSetupService"),
  };
  // Checked in both directions: these must resolve on the kiosk and must not on the desktop, so
  // registering one everywhere fails the desktop pass.
  const std::vector<Resolved> kioskOnly{
      resolves<ulvi::DeviceInfoService>("DeviceInfoService"),
      resolves<ulvi::KioskAuthService>("KioskAuthService"),
      resolves<ulvi::ConnectivityMonitorService>("ConnectivityMonitorService"),
  };
  // Like the program's, each machine's locator keeps what it made until the process ends: the shell's
  // registrations refer to one another and were never meant to be torn down.
  static auto* machines = new std::vector<ServiceLocator*>;
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk ? "kiosk" : "desktop");
    // Allocated and never deleted; the list holds the pointer, so growing it does not move a
    // locator that registrations already refer to.
    ServiceLocator& machine = *machines->emplace_back(new ServiceLocator);
    // Installed before anything is registered and taken back at the end of the loop body, so each
    // pass works with its own machine.
    ulvi::di::ScopedServiceLocator scoped(machine);
    registerAll(machine, kiosk);
    for (const auto& r : everywhere) EXPECT_TRUE(r.resolves(machine)) << r.type;
    for (const auto& r : kioskOnly) EXPECT_EQ(r.resolves(machine), kiosk) << r.type;
    // A desktop has no kiosk authentication, by design.
    const auto missing = kiosk ? std::vector<std::string>{} : std::vector<std::string>{"KioskAuthServiceInterface"};
    // Compares the whole list: on a desktop exactly one name may be missing, and any second one
    // fails as well.
    EXPECT_EQ(machine.get<ulvi::UserStore>()->missingCollaborators(), missing);
    // The session hides the shell's own panel at each login, not one of its own.
    EXPECT_EQ(static_cast<void*>(machine.get<ulvi::PanelControllerInterface>().get()),
              static_cast<void*>(machine.get<ui::PanelController>().get()));
    // Comes last but still inside the pass, while the scoped locator and the fixture's scheduler
    // are there for the language store to finish on.
    settle(machine);
  }
}

// Bluetooth answers through the application's messenger once the start-up handed it over.
TEST_F(AppRegistrationTest, BluetoothReachesThePlugInThroughTheHostsMessenger) {
  // One messenger with two ends: the fake plug-in listens on the platform end, and the application
  // end is handed over below.
  engine::Messenger messenger{scheduler_};
  tevra::test::FakeKarvoBluetoothPlugin plugin{messenger.platform()};
  // Clears the platform instance and keeps the one that was there, so the call under test cannot
  // be answered by an instance set earlier.
  auto previous = karvo_bluetooth::KarvoBluetoothPlatform::setInstance(nullptr);
  useHostMessenger(messenger.app());
  karvo_bluetooth::KarvoBluetooth bluetooth;
  EXPECT_NO_THROW(run(bluetooth.isAvailable()));
  // No exception alone would not show where the answer came from; the count shows that the call
  // arrived at the plug-in once.
  EXPECT_EQ(plugin.count("isAvailable"), 1);
  // Put back before the messenger and the plug-in leave scope, or later Bluetooth calls in the
  // process would go to destroyed objects.
  karvo_bluetooth::KarvoBluetoothPlatform::setInstance(previous);
}

}  // namespace
}  // namespace tevra::presentation::my_app
