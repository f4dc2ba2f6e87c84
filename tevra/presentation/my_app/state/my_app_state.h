#pragma once

// The root view's state, without GTK: the splash phase at start (with the first handling of deep links and of
// the demo scenario), the login reaction that routes the application when the session changes, the drawer
// configuration, the inactivity time-out and what an inactive user leads to, and on kiosk machines the kiosk
// authentication check and the health-check service. It lives as long as the process.
//
// It reaches the session, the router, the drawers, the deep links and the desktop services only through
// MyAppServices: every member may stay empty (a read gives false / none, an action does nothing), so the
// state runs and is tested with fakes; makeMyAppServices (my_app_services.h) wires the real ones.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/cancellation.h"
#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"

namespace ulvi {
class SplashStore;
class UserActivityManagerInterface;
}  // namespace ulvi

namespace tevra::presentation::my_app {

// What the state reads of the current organization (tracked where the hook reads observables).
struct OrganizationSnapshot {
  std::string label{};
  std::string apiInstanceType{};  // "ulvicore", "openAPI" or "unknown"
  // The organization's raw inactivity-logout seconds, as configured; none when not set.
  std::optional<std::int64_t> rawInactivitySeconds{};
  // Its inactivity override (served by the core server, at least 60 s), else none.
  std::optional<std::chrono::seconds> inactivityOverride{};
  bool hasOdooTicketing = false;
  bool sotraEnabled = false;
  friend bool operator==(const OrganizationSnapshot&, const OrganizationSnapshot&) = default;
};

// A running health check of the kiosk account.
class HealthCheckRunner {
 public:
  virtual ~HealthCheckRunner() = default;
  virtual void startMonitoring() = 0;
  virtual void stopMonitoring() = 0;
};

struct MyAppServices {
  // ---- session (tracked reads where the hook reads observables) ----
  std::function<bool()> isLoggedIn{};
  std::function<bool()> isKioskLoggedIn{};
  std::function<bool()> isSyncingAfterLogin{};
  std::function<bool()> isKarvoAdmin{};
  // The current user's user name, else e-mail; none when nobody is logged in.
  std::function<std::optional<std::string>()> userKey{};
  std::function<std::optional<OrganizationSnapshot>()> currentOrganization{};
  std::function<bool()> isInactivityMonitoringEnabled{};
  std::function<base::async::Millis()> inactivityTimeout{};
  std::function<void(base::async::Millis)> setInactivityTimeout{};
  std::function<void(bool)> setIsKioskDevice{};
  std::function<void()> acceptDisclaimer{};
  std::function<base::async::Task<void>()> logout{};
  std::function<void()> clearNewLoginFlag{};

  // ---- router ----
  // The path of the location shown, empty before the first navigation.
  std::function<std::string()> currentRoutePath{};
  std::function<void(const std::string&)> go{};
  // The router's navigator is there (the view is built).
  std::function<bool()> hasNavigator{};
  // Closes every popup route (dialogs, sheets, menus); pages stay.
  std::function<void()> popPopupRoutes{};
  // OverlayManager::closeAllOverlays.
  std::function<void()> closeAllOverlays{};
  // Runs `fn` once the next frame is drawn; default: a later turn of the scheduler.
  std::function<void(std::function<void()>)> afterNextFrame{};

  // While the kiosk's own session is on (no personal login): what the kiosk page reads first, followed so that
  // it is computed and kept when the page comes; the disposer ends it.
  std::function<base::rx::Disposer()> followKioskRooms{};

  // ---- drawers ----
  // Empties the kiosk, insights, admin and set-up tiles.
  std::function<void()> clearDrawerTiles{};
  // The kiosk, insights, set-up and admin drawers, in that order; may throw.
  std::function<void()> configureDrawers{};
  // The admin drawer, then the set-up drawer (the organization's features changed); may throw.
  std::function<void()> rebuildAdminDrawers{};

  // ---- deep links and the demo ----
  std::function<base::async::Task<void>()> initDeepLinks{};
  std::function<base::async::Task<void>()> handleCommandLineArgs{};
  // Listens to the link stream with the handler's token listener for the life of the state.
  std::function<base::async::Subscription()> listenDeepLinkTokens{};
  // A post-login redirect, a video or a room is pending.
  std::function<bool()> hasPendingNavigation{};
  std::function<base::async::Task<void>()> processPendingNavigation{};
  std::function<void()> disposeDeepLinks{};
  std::function<bool()> demoModeActive{};
  std::function<base::async::Task<void>()> populateDemoData{};

  // ---- kiosk ----
  std::function<bool()> kioskAuthRegistered{};
  std::function<base::async::Task<bool>()> checkKioskAuthentication{};
  // What the kiosk authentication can gather while the splash shows (the machine's facts), so that the check
  // after it does not wait for them.
  std::function<void()> prepareKioskAuthentication{};
  // None when the service lacks a dependency or on a failure.
  std::function<base::async::Task<std::shared_ptr<HealthCheckRunner>>()> createHealthCheck{};

  // ---- inactivity ----
  ulvi::UserActivityManagerInterface* activityManager = nullptr;
  // The kiosk file's time-out for a user key (per user, else machine-wide), else none.
  std::function<std::optional<std::chrono::minutes>(const std::optional<std::string>&)> kioskSessionTimeout{};
  // The kiosk file's per-user minutes (lower-cased user name to minutes).
  std::function<std::map<std::string, std::int64_t>()> kioskUserTimeouts{};
  base::async::Broadcast<std::monostate>* inactivityConfigChanges = nullptr;
  base::async::Broadcast<std::monostate>* sessionTimeoutChanges = nullptr;

  // ---- follow-up surfaces ----
  std::function<void()> closeFloatingWindows{};
  // MultiFollowUpStore.unwatchAll with the saved list emptied too.
  std::function<void()> unwatchAllFollowUps{};

  // ---- the application's life ----
  std::function<void()> trackAppStart{};
  std::function<void()> trackAppClose{};
  // The memory heartbeat (60 s interval, a log every 10 samples), started once.
  std::function<void()> startMemoryHeartbeat{};
  std::function<base::async::Task<void>()> runDevAutoFlow{};
  // TevraTrayService.handleClose.
  std::function<void()> handleWindowClose{};
  // Registers the window's close listener; gives what unregisters it.
  std::function<std::function<void()>(std::function<void()> onClose)> addWindowListener{};
  // The view shows the state again (after a kiosk check).
  std::function<void()> rebuild{};

  // Progress lines (default: the smart print) and USER error lines (default: the logger).
  std::function<void(const std::string&)> log{};
  std::function<void(const std::string&, std::exception_ptr)> logUserError{};
};

class MyAppState {
 public:
  static constexpr base::async::Millis kLoginReactionDelay{300};
  static constexpr base::async::Millis kKioskSplash{3000};
  static constexpr base::async::Millis kDesktopSplash{1000};
  static constexpr int kNavigatorLookups = 50;
  static constexpr base::async::Millis kNavigatorLookupInterval{100};

  // Does nothing until start(). `splash` must outlive the state.
  MyAppState(MyAppServices services, ulvi::SplashStore& splash, bool isLinuxKiosk,
             base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~MyAppState();
  MyAppState(const MyAppState&) = delete;
  MyAppState& operator=(const MyAppState&) = delete;

  // The window listener, the splash phase (not awaited; the post-start steps follow it), then the login,
  // drawer and inactivity reactions.
  void start();
  // Ends everything start began; once.
  void dispose();

  // The window's close request: hidden to the tray.
  void onWindowClose();

  // The splash phase; the post-start steps run after it. Ends when the post-start steps are started.
  base::async::Task<void> splashDone() const;
  bool isLinuxKiosk() const { return kiosk_; }
  bool healthCheckRunning() const { return healthCheck_ != nullptr; }

  // ---- the state's operations, reachable for tests ----
  void applyInactivityTimeout();
  void configureActivityManager();
  void handleInactivity();
  void closeFollowUpSurfaces();
  base::async::Task<bool> performKioskAuthCheck();
  base::async::Task<void> startHealthCheckServiceIfNeeded();
  void stopHealthCheckService();

 private:
  struct SessionValues {
    bool loggedIn = false;
    bool kioskLoggedIn = false;
    bool syncing = false;
    friend bool operator==(const SessionValues&, const SessionValues&) = default;
  };

  base::async::Task<void> init();
  void postStart();
  void setupLoginReaction();
  void setupDrawerReaction();
  void setupInactivityOverrideReaction();
  base::async::Task<void> onLoginStateChanged(SessionValues values);
  void lookForNavigator(int attempt);
  void configureDrawersAfterFrame();
  void log(const std::string& line) const;
  void later(std::function<void()> fn);

  // The hooks read as plain values (an empty one gives false / none).
  bool flag(const std::function<bool()>& hook) const { return hook && hook(); }
  static void run(const std::function<void()>& hook) {
    if (hook) hook();
  }

  MyAppServices services_;
  ulvi::SplashStore& splash_;
  const bool kiosk_;
  base::async::Scheduler& scheduler_;
  std::shared_ptr<HealthCheckRunner> healthCheck_;
  base::rx::Disposer loginReaction_;
  base::rx::Disposer drawerReaction_;
  base::rx::Disposer identityReaction_;
  base::rx::Disposer kioskRoomsReaction_;
  base::rx::Disposer kioskRooms_;
  base::async::Subscription inactivityChangesSubscription_;
  base::async::Subscription sessionTimeoutSubscription_;
  base::async::Subscription deepLinkTokens_;
  std::function<void()> removeWindowListener_;
  std::optional<base::async::Millis> lastAppliedTimeout_;
  std::optional<std::string> lastAppliedUserKey_;
  std::vector<base::async::TimerHandle> timers_;
  // Ends the splash wait when the state goes first.
  base::async::CancellationSource splashWait_;
  base::async::Completer<void> splashDone_;
  bool started_ = false;
  bool disposed_ = false;
  // Detached tasks and timers check it after each wait: the state may go first (tests).
  std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace tevra::presentation::my_app
