/*
 * Starts the application once for the process: fills the hooks the caller left empty, makes one
 * shell that owns the start-up's objects, and hands a table of steps bound to that shell to a
 * start-up sequence running as a detached task. The table only says what a step does; the sequence
 * decides when it runs. Steps pass results on through the shell's fields (the router, the box
 * store, the view state) and through the service locator, so a step that reads one depends on the
 * step that set it. The last large step builds the root view, moves the overlay into it and puts
 * it in the host's container. Callbacks given to the pages look the router up in the locator when
 * they are called.
 */
#include "tevra/presentation/my_app/app_startup.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "base/storage/atomic_file.h"
#include "base/storage/box_store.h"
#include "base/storage/errors.h"
#include "base/sys/process_runner.h"
#include "engine/host.h"
#include "engine/method_channel.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/deployment_list_section.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/installer_status_chips.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "tevra/presentation/features/chat/chat_overlay.h"
#include "tevra/presentation/features/kiosk/follow_up/floating_follow_up_view.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/my_app/app_pages.h"
#include "tevra/presentation/my_app/app_router.h"
#include "tevra/presentation/my_app/app_router_registration.h"
#include "tevra/presentation/my_app/bt_auto_apply_route_observer.h"
#include "tevra/presentation/my_app/login_page.h"
#include "tevra/presentation/my_app/my_app.h"
#include "tevra/presentation/my_app/shell_wiring.h"
#include "tevra/presentation/my_app/state/my_app_state.h"
#include "tevra/presentation/my_app/state/startup_sequence.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"
#include "tevra/presentation/my_app/utils/deep_links/demo_data_service.h"
#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "tevra/services/desktop/dev_auto_flow_service.h"
#include "tevra/services/desktop/memory_health_service.h"
#include "tevra/services/desktop/tevra_auto_update_service.h"
#include "tevra/services/desktop/tevra_tray_service.h"
#include "tevra/services/desktop/window_manager.h"
#include "tevra/services/desktop/window_screenshot.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/login_api_clients_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/auth/login_kiosk_case_impl.h"
#include "ulvi_common/presentation/dialogs/network_connectivity_dialog.h"
#include "ulvi_common/presentation/features/network_config/network_config_screen.h"
#include "ulvi_common/presentation/login/session/change_password_dialog.h"
#include "ulvi_common/presentation/login/session/splash_screen.h"
#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/presentation/navDrawer/karvo_nav_drawer.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_configuration.h"
#include "ulvi_common/presentation/top_bar/top_bar_widget.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/version/version_dialog_service.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_route_observer.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/language/language_manager_service.h"
#include "ulvi_common/services/login/badge_login_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/login/login_services_registration.h"
#include "ulvi_common/services/login/smart_card_service.h"
#include "ulvi_common/services/login/user_activity_manager.h"
#include "ulvi_common/services/tracking/event_tracking_init.h"
#include "ulvi_common/services/version/version_check_service.h"
#include "ulvi_common/utils/fleet_cache_manager/fleet_cache_manager.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;
using ulvi::di::ServiceLocator;

// Has to be the name the handler behind the host's messenger listens on.
constexpr const char* kMediaPlayerChannel = "media_libraries/methods";

// Everything the start-up makes; one for the process, never destroyed (the loop outlives nothing of it).
struct AppShell {
  // The host and the container belong to the caller and are held by reference for the rest of the
  // process, so both must stay alive after startApplication returns.
  engine::Host& host;
  Gtk::Container& container;
  AppStartupHooks hooks;
  ServiceLocator& locator = ServiceLocator::current();
  // Members are initialized in the order they are declared: the panel comes before the overlay
  // built on it, and the overlay before the navigator that refers to it. Reordering these three
  // lines would hand a constructor an object that does not exist yet.
  std::shared_ptr<ui::PanelController> panel = registerShellPanel(locator);
  std::unique_ptr<ui::OverlayHost> overlay = std::make_unique<ui::OverlayHost>(*panel);
  ui::Navigator navigator{*overlay};
  // Null until registerRouter has run; runRootView dereferences it without a check, so the router
  // step has to come first.
  std::shared_ptr<AppRouter> router;
  std::unique_ptr<ulvi::VirtualKeyboardRouteObserver> keyboardRouteObserver;
  // The Bluetooth auto-apply while the Sotra sensors route is shown.
  std::unique_ptr<BtAutoApplyRouteObserver> btAutoApplyObserver;
  // Null before openCacheStore and again after runWithoutCache.
  std::shared_ptr<base::storage::BoxStore> boxes;
  std::unique_ptr<engine::MethodChannel> mediaPlayer;
  std::unique_ptr<MyAppState> state;
  std::unique_ptr<StartupSequence> sequence;
  base::async::TimerHandle firstFrame;

  AppShell(engine::Host& h, Gtk::Container& c, AppStartupHooks k) : host(h), container(c), hooks(std::move(k)) {}

  // Null when the container does not sit in a Gtk::Window yet: get_toplevel then returns the
  // topmost widget it finds, and the cast fails. Callers test the result each time, as it can
  // change once the container is placed.
  Gtk::Window* window() const { return dynamic_cast<Gtk::Window*>(container.get_toplevel()); }

  StartupSteps steps();
  void probeCacheFolder();
  void openCacheStore();
  Task<void> setPreferredOrientations();
  void registerKioskServices();
  void registerRouter();
  void readPackageInfo();
  Task<void> showWindow();
  void runRootView();
};

Task<void> ignore() { co_return; }

// Declared ahead because steps() calls it; the definition stands further down, after
// showDebugOverlay, which it refers to.
ui::ShellChrome makeShellChrome();

// The top bar's connection-lost handler: the dialog over the window's overlay, until it closes itself.
Task<void> showConnectivityDialog() {
  // The pointer stays in the coroutine's frame across the await, so the router is kept alive until
  // the dialog has ended. Without a registered router there is no overlay to show on, and the task
  // ends at once.
  auto router = ServiceLocator::current().tryGet<AppRouter>();
  if (!router) co_return;
  co_await ulvi::showNetworkConnectivityDialog(router->navigator().host());
}

namespace desktop = tevra::services::desktop;

// The root view's close listener on the window manager.
class CloseListener final : public desktop::WindowListener {
 public:
  explicit CloseListener(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
  void onWindowClose() override {
    if (onClose_) onClose_();
  }

 private:
  std::function<void()> onClose_;
};

// Each call waits for the one before it: the manager is initialized before it is asked anything,
// the window is shown once it is ready, and focus is requested for a window already shown.
Task<void> showAndFocusWindow() {
  auto window = desktop::WindowManager::instance();
  co_await window->ensureInitialized();
  co_await window->waitUntilReadyToShow();
  co_await window->show();
  co_await window->focus();
}

// The support chat over the routed pages, following the router's location.
std::unique_ptr<Gtk::Widget> makeAppChatOverlay(std::unique_ptr<Gtk::Widget> page) {
  namespace chat = tevra::presentation::features::chat;
  chat::ChatOverlayOptions options;
  // Without a registered router the options stay empty and the overlay is made with no navigator,
  // location or link handling. With one, both callbacks hold a shared pointer to it, and a link in
  // the chat goes through go(), so the same redirects apply to it as to any other navigation.
  if (auto router = ServiceLocator::current().tryGet<AppRouter>()) {
    options.navigator = &router->navigator();
    options.currentLocation = [router] { return router->currentLocation(); };
    options.links.route = [router](const std::string& location) { router->go(location); };
  }
  return chat::makeChatOverlay(std::move(page), std::move(options));
}

// The services of the tree for every hook the caller left empty: the drawers, the deep links and the demo
// data, the splash page, the window manager, the tray, the update check, the memory heartbeat, the developer
// flow.
void fillDefaults(AppStartupHooks& hooks) {
  // A function the caller has set is left as it is. The content of the floating follow-up is not
  // filled here, since it needs a store from the locator; runRootView chooses it later.
  auto& shell = hooks.shell;
  if (!shell.initDeepLinks) shell.initDeepLinks = [] { return DeepLinkHandler::instance().initDeepLinks(); };
  if (!shell.handleCommandLineArgs) {
    shell.handleCommandLineArgs = [] { return DeepLinkHandler::instance().handleCommandLineArgs(); };
  }
  if (!shell.listenDeepLinkTokens) {
    shell.listenDeepLinkTokens = [] { return DeepLinkHandler::instance().subscribeTokenListener(); };
  }
  if (!shell.hasPendingNavigation) {
    shell.hasPendingNavigation = [] { return DeepLinkHandler::instance().hasPendingNavigation(); };
  }
  if (!shell.processPendingNavigation) {
    shell.processPendingNavigation = [] { return DeepLinkHandler::instance().processPendingNavigation(); };
  }
  if (!shell.disposeDeepLinks) shell.disposeDeepLinks = [] { DeepLinkHandler::instance().dispose(); };
  if (!shell.demoModeActive) shell.demoModeActive = [] { return ulvi::demoModeActive; };
  if (!shell.populateDemoData) shell.populateDemoData = [] { return DemoDataService::instance().populateDemoData(); };
  if (!shell.clearDrawerTiles) shell.clearDrawerTiles = [] { ulvi::clearNavDrawer(); };
  if (!shell.configureDrawers) {
    shell.configureDrawers = [] {
      ulvi::configureKioskDrawer();
      ulvi::configureInsightsDrawer();
      ulvi::configureSetupDrawer();
      ulvi::configureAdminDrawer();
    };
  }
  if (!shell.rebuildAdminDrawers) {
    // Only the admin and setup drawers are built again; the kiosk and insights drawers keep what
    // configureDrawers gave them.
    shell.rebuildAdminDrawers = [] {
      ulvi::configureAdminDrawer();
      ulvi::configureSetupDrawer();
    };
  }
  if (!shell.handleWindowClose) {
    // The hook returns nothing, so the tray's closing task is detached and goes on after the close
    // event has been handled.
    shell.handleWindowClose = [] { desktop::TevraTrayService::instance().handleClose().detach(); };
  }
  if (!shell.addWindowListener) {
    // The window manager is given a plain pointer. The function returned here shares ownership of
    // the listener and is what removes it, so the receiver must keep that function for as long as
    // the listener is registered.
    shell.addWindowListener = [](std::function<void()> onClose) -> std::function<void()> {
      auto window = desktop::WindowManager::instance();
      auto listener = std::make_shared<CloseListener>(std::move(onClose));
      window->addListener(listener.get());
      return [window, listener] { window->removeListener(listener.get()); };
    };
  }
  if (!shell.startMemoryHeartbeat)
    shell.startMemoryHeartbeat = [] { desktop::MemoryHealthService::instance().start(); };
  if (!shell.runDevAutoFlow) shell.runDevAutoFlow = [] { return desktop::DevAutoFlowService::instance().maybeRun(); };
  if (!hooks.splashPage) hooks.splashPage = [] { return ulvi::makeSplashScreen(); };
  if (!hooks.discoveryStatusChip) {
    hooks.discoveryStatusChip = [] {
      return tevra::admin::sotra::makeBtDiscoveryStatusChip(ulvi::di::ServiceLocator::current());
    };
  }
  // The panel opens as a detached task because the hook returns nothing; the room is moved in, so
  // the task does not depend on the caller's pointer.
  if (!hooks.openSensorPanelFromDeployment) {
    hooks.openSensorPanelFromDeployment = [](ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
      tevra::admin::sotra::openSensorEditPanel(host, std::move(room), "SensorEditFromDeployment").detach();
    };
  }
  if (!hooks.setPages) hooks.setPages = installAppPages;
  if (!hooks.chatOverlay) hooks.chatOverlay = makeAppChatOverlay;
  if (!hooks.showWindow) hooks.showWindow = [] { return showAndFocusWindow(); };
  if (!hooks.initTray) hooks.initTray = [] { return desktop::TevraTrayService::instance().init(); };
  if (!hooks.startAutoUpdate) {
    hooks.startAutoUpdate = [] {
      // An update service that exists already is left alone: its periodic check is not started
      // from here.
      if (!desktop::TevraAutoUpdateService::exists()) desktop::TevraAutoUpdateService::instance().startPeriodicCheck();
    };
  }
}

void AppShell::probeCacheFolder() {
  // Probes the folder that is to hold the store's file, not the file itself: for a store at
  // /data/app/boxes.db that would be /data/app.
  base::storage::probeWritableFolder(base::storage::defaultBoxStorePath().parent_path());
}

void AppShell::openCacheStore() {
  // The field is assigned only once the store has been constructed, so a constructor that throws
  // leaves it null and registers nothing.
  boxes = std::make_shared<base::storage::BoxStore>();
  locator.registerSingletonIfAbsent<base::storage::BoxStore>(boxes);
  // The lambda holds its own shared pointer instead of reading the field through the shell, so a
  // later reset of the field does not change what this source returns.
  auto store = boxes;
  ulvi::registerFleetCacheManager(locator, [store] { return store; });
}

Task<void> AppShell::setPreferredOrientations() {
  // These values are what gets reported when there is no display or no monitor: size 0 at ratio 1.
  double physical = 0;
  double ratio = 1;
  if (auto display = Gdk::Display::get_default()) {
    // A display may name no primary monitor, as is common under Wayland; the first monitor then
    // serves instead.
    if (auto monitor = display->get_primary_monitor() ? display->get_primary_monitor() : display->get_monitor(0)) {
      Gdk::Rectangle area;
      monitor->get_geometry(area);
      ratio = monitor->get_scale_factor();
      // GTK gives the geometry in application pixels, so the shorter side is multiplied by the
      // scale factor to get device pixels. A 1920 x 1080 area at scale 2 gives min(1920, 1080) * 2
      // = 2160; the same screen turned to 1080 x 1920 gives 2160 too.
      physical = static_cast<double>(std::min(area.get_width(), area.get_height())) * ratio;
    }
  }
  // The window manager decides the orientation of a desktop screen; the choice is only reported.
  for (const auto& line : orientationLines(physical, ratio)) ulvi::smartPrint(line);
  co_return;
}

void AppShell::registerKioskServices() {
  // Registered before the early return below, so the device information is available even when the
  // kiosk login was set up elsewhere.
  locator.registerLazySingletonIfAbsent<ulvi::DeviceInfoService>(
      [] { return std::make_shared<ulvi::DeviceInfoService>(); });
  if (locator.isRegistered<ulvi::KioskAuthService>()) return;
  // The kiosk login service needs this case. When the dependency step has not registered it, the
  // problem is logged and a replacement is registered, so that the start can go on.
  if (!locator.isRegistered<ulvi::LoginKioskCase>()) {
    ulvi::smartPrint("MAIN ERROR: LoginKioskCase not registered in the service locator (process locator)");
    ServiceLocator* l = &locator;
    // The three dependencies are looked up inside the factory, when it runs, and not at
    // registration. They must be registered by the time the case is first asked for.
    locator.registerLazySingleton<ulvi::LoginKioskCase>([l]() -> std::shared_ptr<ulvi::LoginKioskCase> {
      return std::make_shared<ulvi::LoginKioskCaseImpl>(
          l->get<ulvi::LoginApiClientsInterface>(), l->get<ulvi::TokenStore>(), l->get<ulvi::SharedPreferenceHelper>());
    });
  }
  ulvi::registerKioskAuthService(locator);
}

void AppShell::registerRouter() {
  // A router registered earlier is reused, so the locator and the shell hold the same instance and
  // the pages are installed on the router others already use.
  if (locator.isRegistered<AppRouter>()) {
    ulvi::smartPrint("AppRouter already registered.");
    router = locator.get<AppRouter>();
  } else {
    router = registerAppRouter(locator, navigator);
  }
  ulvi::smartPrint("🚀 [DEBUG] Router instance registered in the service locator");
  // The preferences are fetched with tryGet, so the keyboard service may be configured with a null
  // pointer for them. It is configured before the observer below starts following the routes.
  ulvi::VirtualKeyboardService::instance().configure(locator.tryGet<ulvi::SharedPreferenceHelper>(),
                                                     std::make_shared<base::sys::GioProcessRunner>());
  keyboardRouteObserver = std::make_unique<ulvi::VirtualKeyboardRouteObserver>(navigator);
  // The auto-apply service is looked up through the lambda each time the observer asks, so it may
  // be registered after this step; until then the lookup gives null.
  btAutoApplyObserver = std::make_unique<BtAutoApplyRouteObserver>(
      navigator, [l = &locator] { return l->tryGet<tevra::services::bluetooth::BtAutoApplyService>(); });
  // Needs the router made or found above: this is where the placeholder screens are replaced by
  // the real builders, before the root view sends the router to its first location.
  if (hooks.setPages) hooks.setPages(*router);
  // Skipped when the container has no window at this point; nothing registers the screenshot
  // service later.
  if (auto* w = window()) tevra::services::desktop::registerWindowScreenshot(locator, *w);
}

void AppShell::readPackageInfo() {
  // Read by the edition settings already; shown on a later turn, as a reading that was not waited for.
  base::async::Scheduler::current()
      .post([] {
        // Asked for when the posted function runs. If the information is still absent, nothing is
        // printed and no further attempt is made.
        auto info = ulvi::KarvoApp::packageInfo();
        if (!info) return;
        ulvi::smartPrint("Starting Tevra with Platform version: " + info->version);
        ulvi::smartPrint("Starting Tevra with Platform packageName: " + info->packageName);
        ulvi::smartPrint("Starting Tevra with Platform appName: " + info->appName);
        ulvi::smartPrint("Starting Tevra with Platform buildNumber: " + info->buildNumber);
      })
      .detach();
}

Task<void> AppShell::showWindow() {
  if (hooks.showWindow) {
    co_await hooks.showWindow();
    co_return;
  }
  if (auto* w = window()) {
    w->show();
    w->present();
  }
}

void AppShell::runRootView() {
  auto splash = locator.get<ulvi::SplashStore>();
  // Read once and given to both the state and the view, so the two cannot disagree about running
  // as a kiosk.
  const bool kiosk = ulvi::KarvoApp::isLinuxKiosk();
  // The state takes the router and the splash store by reference. It is kept in the shell, as it
  // has to go on working after this method has returned.
  state = std::make_unique<MyAppState>(makeMyAppServices(locator, *router, hooks.shell), *splash, kiosk);
  // Started first: the splash is up before the view shows anything.
  state->start();

  MyAppViewParts parts;
  // Moves the ownership, not the object: the navigator and the router still refer to the same
  // overlay, which now lives as long as the view. The shell's own pointer is null from here on, so
  // this method can run only once.
  parts.overlay = std::move(overlay);
  parts.splash = splash.get();
  parts.activity = &ulvi::UserActivityManager::instance();
  // The view receives plain pointers that own nothing; the stores must be kept alive by their
  // registrations. The two services fetched with tryGet may be null, and the view is then given
  // null for them.
  parts.session = locator.get<ulvi::UserStore>().get();
  parts.floatingWindows = locator.tryGet<ulvi::FloatingWindowService>().get();
  parts.followUps = locator.tryGet<ulvi::MultiFollowUpStoreInterface>().get();
  parts.popup = ulvi::ErrorDisplayService::popupStore();
  parts.isLinuxKiosk = kiosk;
  // The router's initial location, once the application replaces the splash, unless a page was opened while
  // the splash showed (a link's page after its login): going to "/" then replaced it by home.
  parts.onApplicationShown = [r = router] {
    // The location is empty only before the first navigation. If a link has already opened a page,
    // it is not empty, and that page stays.
    if (r->location().empty()) r->go("/");
  };
  parts.splashPage = hooks.splashPage;
  parts.chatOverlay = hooks.chatOverlay;
  parts.followUpContent = hooks.followUpContent;
  // A hook given by the caller wins. Otherwise the content comes from the follow-up store, and if
  // that store is not registered the content stays empty.
  if (!parts.followUpContent) {
    if (auto watched = locator.tryGet<tevra::kiosk::follow_up::MultiFollowUpStore>())
      parts.followUpContent = tevra::kiosk::follow_up::floatingFollowUpContent(*watched);
  }
  // The unique pointer gives up the view and Gtk::manage passes it to the container that takes it
  // below; from then on the container destroys it, and nothing here may delete it.
  auto* view = Gtk::manage(makeMyAppView(std::move(parts)).release());
  // Whatever the container showed before is removed first, since a window accepts a single child.
  // get_children returns a list of its own, so removing a child does not disturb the loop.
  for (auto* child : container.get_children()) container.remove(*child);
  // A box needs the explicit packing: a plain add would not let the view expand over the space
  // left.
  if (auto* box = dynamic_cast<Gtk::Box*>(&container)) {
    box->pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  } else {
    container.add(*view);
  }
  view->show();
}

// Nothing is started here; each assignment stores a function. Most of them capture the shell and
// read its fields when they run, so they see what earlier steps have put there. The shell must
// therefore outlive the sequence that holds this table.
StartupSteps AppShell::steps() {
  StartupSteps s;
  // The toolkit is bound by the entry point; GTK keeps no process-wide image cache to bound and prints
  // nothing through a debug hook.
  s.initializeEdition = [] { return ulvi::KarvoApp::initialize(); };
  s.loadLoggerConfiguration = [] { return ulvi::Logger::instance().loadConfiguration(); };
  // The opening is started and not waited for. The inner coroutine captures nothing, so it does
  // not depend on the temporary lambda that created it, and it catches everything because nobody
  // awaits the detached task.
  s.startOpeningSecureStorage = [] {
    // A failure here is the language step's to meet: its own call opens the store again.
    []() -> Task<void> {
      try {
        co_await ulvi::KarvoSecureStorage::instance().init();
      } catch (...) {
      }
    }()
                .detach();
  };
  s.probeCacheFolder = [this] { probeCacheFolder(); };
  s.openCacheStore = [this] { openCacheStore(); };
  // The fleet cache is still registered, with a source that returns null, so its users find the
  // manager in the locator even though no store stands behind it.
  s.runWithoutCache = [this] {
    boxes.reset();
    ulvi::registerFleetCacheManager(locator, [] { return std::shared_ptr<base::storage::BoxStore>(); });
  };
  // Returns the full language value for the steps that follow, while only its language part is
  // given to prepare().
  s.initializeLanguage = []() -> Task<std::string> {
    auto& languages = ulvi::LanguageManagerService::instance();
    co_await languages.initialize();
    std::string language = co_await languages.getLanguage();
    // The texts the language store's reload takes, when the start's guess at the library's entry was another.
    ulvi::KarvoLocalizationService::instance().prepare(ulvi::languagePartOf(language));
    co_return language;
  };
  s.setPreferredOrientations = [this] { return setPreferredOrientations(); };
  s.configureDependencies = [] { return ServiceLocator::configureDependencies(); };
  s.initializeLoginHistory = [this] { return locator.get<ulvi::LoginHistoryStore>()->initialize(); };
  s.startSmartCardMonitoring = []() -> Task<bool> {
    auto& cards = ulvi::SmartCardService::instance();
    co_await cards.startMonitoring();
    // Asked only after monitoring has started, so the answer reflects the state of the readers at
    // that moment.
    co_return cards.hasReader();
  };
  s.startBadgeLogin = [this] {
    // Badge login is optional: when the service is not registered the step does nothing and the
    // start goes on.
    if (auto badges = locator.tryGet<ulvi::BadgeLoginService>()) badges->start();
  };
  s.initializeEventTracking = [] { return ulvi::EventTrackingInit::initialize(); };
  s.initializeTranslations = [](std::string language) -> Task<void> {
    co_await ulvi::KarvoLocalizationService::initialize();
    auto& translations = ulvi::KarvoLocalizationService::instance();
    co_await translations.loadTranslations(language);
    co_await translations.waitForReady(language);
    // The texts prepared by the language step are dropped last, once the loaded translations have
    // reported ready; dropping them earlier could leave a gap with neither set in place.
    translations.dropPrepared();
  };
  s.isLinuxKiosk = [] { return ulvi::KarvoApp::isLinuxKiosk(); };
  s.registerKioskServices = [this] { registerKioskServices(); };
  s.registerRouter = [this] { registerRouter(); };
  s.configurePresentationLayer = [this] {
    PresentationLayerOptions options;
    // The pointer is read when this step runs, not when a path is asked for. The router step has
    // to come before it, or the path would stay unset for the whole run.
    AppRouter* r = router.get();
    options.routePath = [r]() -> std::optional<std::string> {
      // No path before the first navigation. Afterwards only the path part is given: a location
      // such as /rooms?floor=2 yields /rooms.
      if (!r || r->location().empty()) return std::nullopt;
      return RouteLocation::parse(r->location()).path;
    };
    options.discoveryStatusChip = hooks.discoveryStatusChip;
    options.chrome = makeShellChrome();
    return PresentationLayerInjection::configurePresentationLayerInjection(locator, std::move(options));
  };
  s.preloadIcons = [] { ui::CachedSvgIcons::preloadIcons(); };
  // A coroutine lambda reaches its captures through the lambda object, not through its own frame,
  // so the step table must stay alive while this task runs. The channel is made once and kept in
  // the shell; running the step again would reuse it.
  s.initializeMediaPlayer = [this]() -> Task<void> {
    if (!mediaPlayer) mediaPlayer = std::make_unique<engine::MethodChannel>(host.messenger(), kMediaPlayerChannel);
    co_await mediaPlayer->invoke("ensureInitialized");
  };
  s.afterFirstFrame = [this](std::function<void()> fn) {
    // The handle is kept in the shell, not in a local, so that it outlasts this call; a second
    // call would replace the first one's handle.
    firstFrame = ui::afterNextFrame(base::async::Scheduler::current(), std::move(fn));
  };
  s.printMissingTranslations = [] { ulvi::KarvoLocalizationService::instance().printReportAndReset(); };
  s.configureInactivity = [this] { locator.get<ulvi::UserStore>()->configureInactivity(); };
  s.enterImmersiveMode = [this]() -> Task<void> {
    // Without a window the step completes and changes nothing.
    if (auto* w = window()) w->fullscreen();
    co_return;
  };
  s.initializePermissions = [] { AppRouter::initializePermissions(); };
  s.readPackageInfo = [this] { readPackageInfo(); };
  // The version check finds the dialogs through the locator: without the registration no offer is shown.
  s.initializeVersionDialogs = [this] { ulvi::registerVersionDialogs(locator, navigator); };
  s.showWindow = [this] { return showWindow(); };
  s.initTray = [this] { return hooks.initTray ? hooks.initTray() : ignore(); };
  s.startAutoUpdate = [this] {
    if (hooks.startAutoUpdate) hooks.startAutoUpdate();
  };
  s.runRootView = [this] { runRootView(); };
  // The service is looked up when the step runs, so it needs to be registered by then and not when
  // the table is built.
  s.initializeVersionCheck = [this] { return locator.get<ulvi::VersionCheckService>()->initialize(); };
  return s;
}

// The task is detached by its caller, so an exception has to end here: it is written to the log
// and the start stops at the step that threw. The sequence is taken by reference and must outlive
// the task, which the shell's ownership ensures.
Task<void> runLogged(StartupSequence& sequence) {
  try {
    co_await sequence.run();
  } catch (...) {
    ulvi::Logger::instance().userError("Start-up failed", ulvi::LogError(std::current_exception()));
  }
}

// The three gestures (bottom bar, top bar, login screen) open the maker's debug overlay over the window's root
// overlay.
void showDebugOverlay() {
  auto router = ServiceLocator::current().tryGet<AppRouter>();
  // A gesture made before the router is registered has no overlay to open on and is ignored.
  if (!router) return;
  ulvi::debug_overlay::ModularDebugOverlayService::instance().showDebugOverlay(router->navigator().host());
}

// The main pages' frame gets the shell's top bar and drawer; the organization picker's search, the
// application's text field. Registered by the presentation layer's step.
ui::ShellChrome makeShellChrome() {
  // Designated initializers must follow the order in which the struct declares its fields; a new
  // entry has to be put in its declared place.
  return {
      .topBar =
          [](const std::string& title, std::function<void()> openDrawer) {
            ulvi::TopBarOptions options;
            options.title = title;
            options.openDrawer = std::move(openDrawer);
            // Kiosks: the drawer asks for a personal login first; the pattern-login button opens the dialog.
            const auto& smart = smartLogin();
            options.checkRights = smart.checkRights;
            options.showSmartLogin = smart.showSmartLoginDialog;
            options.showDebugOverlay = showDebugOverlay;
            options.openNetworkConfig = openNetworkConfig;
            options.showConnectivityDialog = showConnectivityDialog;
            options.changePassword = [](ui::OverlayHost& host) {
              // The button's callback returns nothing, so the dialog runs as a detached task over
              // the overlay host it is given.
              ulvi::showChangePasswordDialog(host, *ServiceLocator::current().get<ulvi::UserStore>()).detach();
            };
            return ulvi::makeTopBarWidget(std::move(options));
          },
      .drawer =
          [](std::function<void()> closeDrawer) {
            ulvi::NavDrawerOptions options;
            options.closeDrawer = std::move(closeDrawer);
            options.openNetworkConfig = openNetworkConfig;
            // The highlighted entry is the page shown; the width follows the window's.
            options.currentLocation = [] {
              // Looked up on every call, so the drawer follows the current page. With no router,
              // or before the first navigation, the result is an empty string.
              auto router = ServiceLocator::current().tryGet<AppRouter>();
              return router ? router->location() : std::string();
            };
            return ulvi::makeKarvoNavDrawer(std::move(options));
          },
      .showDebugOverlay = showDebugOverlay,
      .searchField = [](std::string_view key) { return ulvi::karvoTextField(key); },
  };
}

}  // namespace

// Returns before the application is up: the start continues as a detached task on the event loop.
// Only the first call has an effect; later ones return at once and their arguments are ignored.
void startApplication(engine::Host& host, Gtk::Container& container, AppStartupHooks hooks) {
  // Lives as long as the process (never destroyed: the loop, the window and the registrations refer to it
  // until the very end); reachable from here, so a leak check does not count it.
  static AppShell* shell = nullptr;
  if (shell) return;
  useHostMessenger(host.messenger());
  // Has to come before the two uses of the hooks below: the sensor panel opener is copied from
  // them first, and only then are they moved into the shell.
  fillDefaults(hooks);
  tevra::admin::sotra::network::setSensorPanelOpener(hooks.openSensorPanelFromDeployment);
  shell = new AppShell(host, container, std::move(hooks));
  // Made after the shell is stored, because the steps capture its address. The shell owns the
  // sequence in turn, so both last as long as the detached task needs them.
  shell->sequence = std::make_unique<StartupSequence>(shell->steps());
  runLogged(*shell->sequence).detach();
}

}  // namespace tevra::presentation::my_app
