/*
 * Drives the application's life through reactions and detached tasks that act on the hooks in
 * MyAppServices. start() launches the splash phase, which leads into postStart(), and sets up the
 * reactions. Session changes flow into onLoginStateChanged(), which settles the health check, the
 * drawers and the route; time-out changes flow through applyInactivityTimeout() into the activity
 * manager, whose callback can end in a logout. Coroutines and timers hold a weak reference to
 * token_ and look at it before they touch members again, so dispose() drops it before tearing down
 * the rest.
 */
#include "tevra/presentation/my_app/state/my_app_state.h"

#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/my_app/state/inactivity_timeout.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/presentation/login/store/splash_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

using base::async::Task;

const char* text(bool value) { return value ? "true" : "false"; }

}  // namespace

MyAppState::MyAppState(MyAppServices services, ulvi::SplashStore& splash, bool isLinuxKiosk,
                       base::async::Scheduler& scheduler)
    : services_(std::move(services)), splash_(splash), kiosk_(isLinuxKiosk), scheduler_(scheduler) {}

MyAppState::~MyAppState() { dispose(); }

void MyAppState::log(const std::string& line) const {
  if (services_.log) {
    services_.log(line);
  } else {
    ulvi::smartPrint(line);
  }
}

// Defers fn to the next frame, or to a later scheduler turn when no frame hook is set. The wrapper
// checks the token first, so a callback that fires after dispose() does nothing.
void MyAppState::later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = token_;
  auto guarded = [alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  };
  if (services_.afterNextFrame) {
    services_.afterNextFrame(std::move(guarded));
  } else {
    timers_.push_back(scheduler_.post(std::move(guarded)));
  }
}

void MyAppState::start() {
  if (started_ || disposed_) return;
  started_ = true;
  if (services_.addWindowListener) removeWindowListener_ = services_.addWindowListener([this] { onWindowClose(); });
  init().detach();
  setupLoginReaction();
  setupDrawerReaction();
  setupInactivityOverrideReaction();
}

// The destructor calls this too, and the flag turns a second call into a no-op. The close event
// and the end of deep-link handling are sent only if start() ran, since they pair with what it
// began.
void MyAppState::dispose() {
  if (disposed_) return;
  disposed_ = true;
  token_.reset();  // detached work sees the state gone
  splashWait_.cancel();
  if (started_) run(services_.trackAppClose);
  loginReaction_.dispose();
  kioskRoomsReaction_.dispose();
  kioskRooms_.dispose();
  drawerReaction_.dispose();
  identityReaction_.dispose();
  inactivityChangesSubscription_.cancel();
  sessionTimeoutSubscription_.cancel();
  deepLinkTokens_.cancel();
  // The exchange empties the member before the call, so the listener is unregistered at most once.
  if (removeWindowListener_) std::exchange(removeWindowListener_, nullptr)();
  if (started_) run(services_.disposeDeepLinks);
  if (services_.activityManager) services_.activityManager->stopMonitoring();
  stopHealthCheckService();
  timers_.clear();
}

void MyAppState::onWindowClose() { run(services_.handleWindowClose); }

Task<void> MyAppState::splashDone() const { return splashDone_.future(); }

// ---- the splash phase ----

Task<void> MyAppState::init() {
  // This copy lives in the coroutine's own frame, so it can still be read once the state is gone.
  // After each wait it has to be checked before any member is used.
  std::weak_ptr<bool> alive = token_;
  std::exception_ptr failure;
  try {
    splash_.setIsLoading(true);
    if (kiosk_) run(services_.prepareKioskAuthentication);
    // Three seconds on a kiosk, one second on a desktop. The token lets dispose() end the wait
    // early.
    co_await base::async::delay(kiosk_ ? kKioskSplash : kDesktopSplash, splashWait_.token(), scheduler_);
    if (alive.expired()) co_return;
    run(services_.acceptDisclaimer);
    // Listening first: a link the start-up handling emits must not pass before anybody hears it.
    if (services_.listenDeepLinkTokens) deepLinkTokens_ = services_.listenDeepLinkTokens();
    if (services_.initDeepLinks) co_await services_.initDeepLinks();
    if (alive.expired()) co_return;
    log("[deeplink] MyApp: Handling command line args for Linux...");
    if (services_.handleCommandLineArgs) co_await services_.handleCommandLineArgs();
    if (alive.expired()) co_return;
    log("[deeplink] MyApp: Command line args handled");
    if (flag(services_.demoModeActive)) {
      log("MyApp: Demo mode detected, populating stores with fake data");
      if (services_.populateDemoData) co_await services_.populateDemoData();
      if (alive.expired()) co_return;
    }
    if (flag(services_.isInactivityMonitoringEnabled)) configureActivityManager();
  } catch (...) {
    // Only stored here: the exception may come out of a wait that outlived the state, and log()
    // reads a member, so reporting has to come after the check below.
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  // A failure skips the remaining steps of the try block but does not hold the application on the
  // splash; loading still ends and the post-start steps still run.
  if (failure) log("MyApp _init error: " + base::async::describeError(failure));
  {
    // The view follows the splash's end once the post-start steps have begun: the kiosk check's first request
    // then goes out before the application's page is built and painted, not after.
    base::rx::Batch viewAfterPostStart;
    splash_.setIsLoading(false);
    postStart();
  }
  // Reached after a failed splash phase as well, but not when the state was disposed during one of
  // its waits.
  splashDone_.complete();
}

void MyAppState::postStart() {
  if (kiosk_) {
    log("🖥️ MyApp: Mode kiosk Linux activé");
    if (services_.setIsKioskDevice) services_.setIsKioskDevice(true);
    performKioskAuthCheck().detach();
  }
  run(services_.trackAppStart);
  run(services_.startMemoryHeartbeat);
  later([this] { lookForNavigator(0); });
}

// Polls until the view is built, then starts the development flow if there is one. Attempts run
// from 0 to 49, so with 100 ms between them the last lookup comes about 4.9 s after the first, and
// then it gives up silently.
void MyAppState::lookForNavigator(int attempt) {
  if (flag(services_.hasNavigator)) {
    if (services_.runDevAutoFlow) services_.runDevAutoFlow().detach();
    return;
  }
  if (attempt + 1 >= kNavigatorLookups) return;
  std::weak_ptr<bool> alive = token_;
  timers_.push_back(scheduler_.after(kNavigatorLookupInterval, [this, alive, attempt] {
    if (!alive.expired()) lookForNavigator(attempt + 1);
  }));
}

// ---- the login reaction ----

void MyAppState::setupLoginReaction() {
  // Syncing is one of the compared values because onLoginStateChanged() does not navigate during a
  // sync: when the flag falls back to false, the reaction runs again and chooses the route.
  loginReaction_ = base::rx::reaction(
      [this] {
        return SessionValues{flag(services_.isLoggedIn), flag(services_.isKioskLoggedIn),
                             flag(services_.isSyncingAfterLogin)};
      },
      [this](const SessionValues& values) { onLoginStateChanged(values).detach(); },
      base::rx::ReactionOptions<SessionValues>{
          .delay = kLoginReactionDelay, .name = "Login State Reaction", .scheduler = &scheduler_});
  // Without the login reaction's delay: the fleet is fetched and merged within it, and the kiosk page the
  // reaction then opens finds its rooms listed and grouped.
  if (services_.followKioskRooms) {
    // Firing immediately covers a kiosk session that is already on when the reaction is set up.
    kioskRoomsReaction_ =
        base::rx::reaction([this] { return flag(services_.isKioskLoggedIn) && !flag(services_.isLoggedIn); },
                           [this](bool kioskSession) {
                             // Whatever was followed before ends first, both when a kiosk session
                             // starts anew and when a personal login replaces it.
                             kioskRooms_.dispose();
                             if (kioskSession) kioskRooms_ = services_.followKioskRooms();
                           },
                           base::rx::ReactionOptions<bool>{.fireImmediately = true, .name = "Kiosk Rooms Followed"});
  }
}

void MyAppState::configureDrawersAfterFrame() {
  later([this] {
    log("Configuring drawers based on login state...");
    // Clearing first lets the configuration start from empty tiles. The hooks may throw, and the
    // error is logged here because this runs as a deferred callback with no caller to handle it.
    try {
      run(services_.clearDrawerTiles);
      run(services_.configureDrawers);
      log("Drawers configured after login state change using router context.");
    } catch (...) {
      log("Error configuring drawers after login: " + base::async::describeError(std::current_exception()));
    }
  });
}

// Settles one session change in a fixed order: overlays, health check, drawers, then navigation.
// The values are taken by value because the coroutine can outlive the reference the reaction
// passes to its callback.
Task<void> MyAppState::onLoginStateChanged(SessionValues values) {
  std::weak_ptr<bool> alive = token_;
  const bool L = values.loggedIn;
  const bool K = values.kioskLoggedIn;
  log(std::string("Login Reaction: State changed. isLoggedIn: ") + text(L) + ", isKioskLoggedIn: " + text(K) +
      ", isSyncing: " + text(values.syncing));
  run(services_.closeAllOverlays);

  if (K && !L) {
    log("Login Reaction: Kiosk only. Ensuring Health Check is started.");
    co_await startHealthCheckServiceIfNeeded();
    if (alive.expired()) co_return;
  } else {
    log("Login Reaction: User logged in or none. Ensuring Health Check is stopped.");
    stopHealthCheckService();
  }

  if (L || K) {
    configureDrawersAfterFrame();
  } else {
    log("User logged out, clearing drawer configurations.");
    run(services_.clearDrawerTiles);
  }

  if (L || K) {
    // Read afresh rather than from `values`, since starting the health check above may have
    // suspended and a sync may have begun or ended meanwhile.
    if (flag(services_.isSyncingAfterLogin)) {
      log("Login Reaction: Sync in progress, not navigating yet");
      co_return;
    }
    // A pending link takes the place of the default route, so the function returns without
    // computing a target.
    if (flag(services_.hasPendingNavigation)) {
      log("[deeplink] Login Reaction: Pending navigation found, processing instead of default redirect");
      if (services_.processPendingNavigation) co_await services_.processPendingNavigation();
      co_return;
    }
    const bool noOrganization = !services_.currentOrganization || !services_.currentOrganization();
    std::string target;
    // At least one session is on here. An administrator without an organization goes to the
    // selector, any other personal login goes home, and only a kiosk session alone reaches the
    // last branch: with L false and K true, `L || !K` is false.
    if (L && flag(services_.isKarvoAdmin) && noOrganization) {
      target = "/organization-selector";
    } else if (L || !K) {
      target = "/home";
    } else {
      target = "/kiosk";
    }
    const std::string current = services_.currentRoutePath ? services_.currentRoutePath() : std::string();
    // An empty path means nothing has been shown yet, so the exceptions below cannot apply and
    // navigation goes ahead.
    if (!current.empty()) {
      log("Current route name: " + current);
      if (current == "/kiosk-provisioning") {
        log("Login Reaction: On kiosk-provisioning page, not redirecting");
        co_return;
      }
      if (current == target) co_return;
      if (kiosk_ && current == "/kiosk" && target == "/home") {
        log("Login Reaction: kiosk in-place login on /kiosk — staying put to preserve the action popup (#495)");
        co_return;
      }
    }
    if (target == "/organization-selector") run(services_.clearNewLoginFlag);
    log("Login Reaction: Logged in. Ensuring navigation to " + target);
    if (kiosk_) run(services_.closeAllOverlays);
    if (services_.go) services_.go(target);
    co_return;
  }

  if (kiosk_) {
    log("Login Reaction: All users logged out on Kiosk device. Re-checking Kiosk Auth.");
    // A successful check navigates nowhere from here; the route is left to the reaction's next
    // run. Only a failed one falls through to the login page.
    const bool ok = co_await performKioskAuthCheck();
    if (alive.expired()) co_return;
    if (ok) {
      log("Login Reaction: Kiosk re-authenticated. Waiting for next reaction cycle.");
      co_return;
    }
    log("Login Reaction: Kiosk re-auth failed. Proceeding to login.");
  }
  log("Login Reaction: Logged out. Navigating to /login");
  if (services_.go) services_.go("/login");
}

// ---- the drawer reaction ----

void MyAppState::setupDrawerReaction() {
  // The three parts are joined into one string so that the reaction compares just what the drawers
  // depend on. An organization labelled "North" with ticketing but without sotra gives
  // "North|true|false"; a change to its inactivity settings alone leaves the string equal and
  // rebuilds nothing.
  drawerReaction_ = base::rx::reaction(
      [this] {
        auto organization = services_.currentOrganization ? services_.currentOrganization() : std::nullopt;
        if (!organization) return std::string("-|false|false");
        return organization->label + "|" + text(organization->hasOdooTicketing) + "|" +
               text(organization->sotraEnabled);
      },
      [this] {
        if (!flag(services_.isLoggedIn) || !flag(services_.hasNavigator)) return;
        try {
          run(services_.rebuildAdminDrawers);
        } catch (...) {
          log("Error rebuilding admin drawer on SSE: " + base::async::describeError(std::current_exception()));
        }
      },
      base::rx::ReactionOptions<std::string>{.name = "Admin Drawer Reaction"});
}

// ---- inactivity ----

void MyAppState::setupInactivityOverrideReaction() {
  if (services_.inactivityConfigChanges) {
    inactivityChangesSubscription_ =
        services_.inactivityConfigChanges->listen([this](const std::monostate&) { applyInactivityTimeout(); });
  }
  // Firing immediately makes this the first application of the time-out, during start(). Later
  // runs come from a change of user here, or from the two broadcasts, which may each be absent.
  identityReaction_ = base::rx::reaction(
      [this] {
        auto key = services_.userKey ? services_.userKey() : std::nullopt;
        return key.value_or("-");
      },
      [this] { applyInactivityTimeout(); },
      base::rx::ReactionOptions<std::string>{.fireImmediately = true, .name = "Inactivity Identity Reaction"});
  if (services_.sessionTimeoutChanges) {
    sessionTimeoutSubscription_ =
        services_.sessionTimeoutChanges->listen([this](const std::monostate&) { applyInactivityTimeout(); });
  }
}

// Gathers the inputs, lets chooseInactivityTimeout() decide, and logs the outcome even when
// monitoring is off. All the triggers end here, so it has to tolerate repeated calls with nothing
// changed.
void MyAppState::applyInactivityTimeout() {
  const auto organization = services_.currentOrganization ? services_.currentOrganization() : std::nullopt;
  const auto userKey = services_.userKey ? services_.userKey() : std::nullopt;

  InactivityTimeoutInputs inputs;
  inputs.kioskFile = services_.kioskSessionTimeout ? services_.kioskSessionTimeout(userKey) : std::nullopt;
  if (inputs.kioskFile && services_.kioskUserTimeouts) {
    // The map's keys are lower case, so the raw user key is normalized before the lookup; " Anna "
    // is found as "anna". The result affects only the source label, not the time-out.
    inputs.kioskFileHasUser = services_.kioskUserTimeouts().contains(kioskFileUserKey(userKey));
  }
  if (organization) inputs.organizationOverride = organization->inactivityOverride;
  const auto choice = chooseInactivityTimeout(inputs);

  std::string raw = "null";
  if (organization && organization->rawInactivitySeconds) raw = std::to_string(*organization->rawInactivitySeconds);
  log("[inactivity] org=" + (organization ? organization->label : std::string("-")) + " api=" +
      (organization ? organization->apiInstanceType : std::string("null")) + " user=" + userKey.value_or("-") +
      " rawSeconds=" + raw + " => " + std::to_string(choice.timeout.count()) + "s " + choice.source);

  if (!flag(services_.isInactivityMonitoringEnabled)) return;
  const base::async::Millis timeout = choice.timeout;
  // An unchanged pair is skipped, because reconfiguring stops and restarts the monitoring. The
  // user counts as well as the time-out: going from one user at 600 s to another at 600 s still
  // reconfigures. Nothing is remembered while monitoring is off, so the first call after it is
  // enabled is not skipped on account of a value that was never applied.
  if (lastAppliedTimeout_ == timeout && lastAppliedUserKey_ == userKey) return;
  lastAppliedTimeout_ = timeout;
  lastAppliedUserKey_ = userKey;
  // The new value must be stored before the next call, which reads it back through the
  // inactivityTimeout hook; in the other order monitoring would start with the previous time-out.
  if (services_.setInactivityTimeout) services_.setInactivityTimeout(timeout);
  configureActivityManager();
}

void MyAppState::configureActivityManager() {
  auto* manager = services_.activityManager;
  if (!manager) return;
  const base::async::Millis timeout =
      services_.inactivityTimeout ? services_.inactivityTimeout() : base::async::Millis(kDefaultInactivityTimeout);
  // Stopped first so that the new time-out and callback replace the old run instead of being added
  // to it.
  manager->stopMonitoring();
  std::weak_ptr<bool> alive = token_;
  manager->startMonitoring(
      [this, alive] {
        if (!alive.expired()) handleInactivity();
      },
      timeout);
  log("Configured activity manager with timeout: " + durationText(timeout));
}

// Only a personal login leads to a logout; a kiosk session alone is left running.
void MyAppState::handleInactivity() {
  run(services_.closeAllOverlays);
  if (flag(services_.isLoggedIn)) {
    // Closing the surfaces may throw, and the error is caught and reported so that the logout
    // below still happens.
    try {
      closeFollowUpSurfaces();
    } catch (...) {
      const auto error = std::current_exception();
      if (services_.logUserError) {
        services_.logUserError("Fermeture des levées de doute au logout auto", error);
      } else {
        ulvi::Logger::instance().userError("Fermeture des levées de doute au logout auto", ulvi::LogError(error));
      }
    }
    if (services_.logout) services_.logout().detach();
  } else if (flag(services_.isKioskLoggedIn)) {
    log("Inactivity detected, but only kiosk is logged in. No user logout action taken.");
  }
}

void MyAppState::closeFollowUpSurfaces() {
  run(services_.closeFloatingWindows);
  run(services_.unwatchAllFollowUps);
  if (!disposed_ && flag(services_.hasNavigator)) run(services_.popPopupRoutes);
}

// ---- kiosk authentication and the health check ----

Task<bool> MyAppState::performKioskAuthCheck() {
  std::weak_ptr<bool> alive = token_;
  // Without a registered service there is no verdict, so a running health check is left alone,
  // unlike after an error or a refusal, which both stop it.
  if (!flag(services_.kioskAuthRegistered) || !services_.checkKioskAuthentication) {
    log("MyApp: KioskAuthService not registered yet. Skipping check.");
    run(services_.rebuild);
    co_return false;
  }
  log("MyApp: Performing Kiosk Auth Check...");
  // settle() delivers an exception as an outcome, so the token can be checked before an error is
  // logged through a state that may be gone.
  auto outcome = co_await base::async::settle(services_.checkKioskAuthentication());
  if (alive.expired()) co_return false;
  if (!outcome.hasValue()) {
    log("MyApp: Error during Kiosk Auth Check: " + base::async::describeError(outcome.error()));
    run(services_.rebuild);
    stopHealthCheckService();
    co_return false;
  }
  const bool ok = outcome.value();
  run(services_.rebuild);
  log(std::string("MyApp: Kiosk Auth Check Complete. Success: ") + text(ok));
  if (ok) {
    co_await startHealthCheckServiceIfNeeded();
  } else {
    stopHealthCheckService();
  }
  // `ok` is a local and no member is used after the wait above, so this return needs no token
  // check.
  co_return ok;
}

// Makes sure that at most one runner exists, and only on a kiosk. The member is tested before the
// creation and again after it, because the wait in between lets another call get there first.
Task<void> MyAppState::startHealthCheckServiceIfNeeded() {
  if (!kiosk_) co_return;
  if (healthCheck_) {
    log("MyApp: HealthCheckService already running.");
    co_return;
  }
  std::weak_ptr<bool> alive = token_;
  log("MyApp: Attempting to create and start HealthCheckService...");
  std::shared_ptr<HealthCheckRunner> created;
  if (services_.createHealthCheck) {
    auto outcome = co_await base::async::settle(services_.createHealthCheck());
    if (alive.expired()) co_return;
    if (outcome.hasValue()) created = outcome.value();
  }
  // An empty hook, a failed creation and a null result all end here; nothing retries until a later
  // call.
  if (!created) {
    log("MyApp: Failed to create HealthCheckService.");
    co_return;
  }
  if (healthCheck_) {
    // Another check started one while this one was being made: one upload timer is enough.
    log("MyApp: HealthCheckService already running.");
    co_return;
  }
  healthCheck_ = created;
  log("MyApp: HealthCheckService created. Starting monitoring...");
  created->startMonitoring();
}

void MyAppState::stopHealthCheckService() {
  if (!healthCheck_) return;
  log("MyApp: Stopping HealthCheckService...");
  // The exchange clears the member first, so healthCheckRunning() is already false and a nested
  // stop returns at once, while the temporary keeps the runner alive until stopMonitoring()
  // returns.
  std::exchange(healthCheck_, nullptr)->stopMonitoring();
}

}  // namespace tevra::presentation::my_app
