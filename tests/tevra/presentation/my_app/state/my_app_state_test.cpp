// The root view's state on the manual scheduler over fake session values: where the login reaction routes,
// which inactivity time-out applies, what an inactive user leads to, and the splash phase's order and length.
#include "tevra/presentation/my_app/state/my_app_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/presentation/login/store/splash_store.h"

namespace tevra::presentation::my_app {
namespace {

using base::async::Millis;
using base::async::Task;

// Runs the root view's state against a harness whose fields play the session, the router and the
// services. A test changes a field or an observable, advances the manual scheduler and reads back
// what the state did: service calls in calls, navigation in gos, log lines in lines. Login changes
// are acted on after 300 ms, while identity and organization changes take effect at once, which is
// why some tests advance time and others do not. The two small fakes count starts and stops and
// let a test report an inactive user by hand.
struct FakeActivityManager final : ulvi::UserActivityManagerInterface {
  int starts = 0;
  int stops = 0;
  Millis timeout{0};
  std::function<void()> onInactivity;
  void startMonitoring(std::function<void()> callback, Millis t, std::function<void()> = {}) override {
    ++starts;
    timeout = t;
    // Kept so that a test can play the inactive user by calling it; a later start replaces both
    // the callback and the time-out.
    onInactivity = std::move(callback);
  }
  void stopMonitoring() override { ++stops; }
  void registerUserActivity() override {}
  void resetTimer() override {}
};

// One object serves the whole harness, so the counts add up over restarts: a start, a stop and a
// new start read 2 and 1.
struct FakeHealthCheck final : HealthCheckRunner {
  int starts = 0;
  int stops = 0;
  void startMonitoring() override { ++starts; }
  void stopMonitoring() override { ++stops; }
};

// An already finished task for services that have nothing to wait for, so the state's own steps
// run on without a pause.
Task<void> done() { co_return; }

// Fake session, router and services around one state; every call is written to `calls` in order.
struct Harness {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ulvi::SplashStore splash;
  // The observables wake the state's reactions when they change. The plain fields further down,
  // such as karvoAdmin or pending, are just read when asked for, so changing one triggers nothing
  // by itself.
  base::rx::Observable<bool> loggedIn{false};
  base::rx::Observable<bool> kioskLoggedIn{false};
  base::rx::Observable<bool> syncing{false};
  base::rx::Observable<std::optional<std::string>> user{std::nullopt};
  base::rx::Observable<std::optional<OrganizationSnapshot>> organization{std::nullopt};
  bool karvoAdmin = false;
  bool pending = false;
  bool monitoringEnabled = true;
  bool kioskAuthOk = true;
  bool kioskAuthRegistered = true;
  std::string route;
  // Ten minutes, and overwritten by the state through setInactivityTimeout.
  Millis timeout{600'000};
  std::map<std::string, std::int64_t> perUser;
  std::optional<std::int64_t> machineMinutes;
  FakeActivityManager activity;
  std::shared_ptr<FakeHealthCheck> health = std::make_shared<FakeHealthCheck>();
  base::async::Broadcast<std::monostate> organizationChanges;
  std::vector<std::string> calls;
  std::vector<std::string> gos;
  std::vector<std::string> lines;
  // Called through the harness at the moment it is needed, so a test can replace it after
  // services() was built.
  std::function<Task<void>()> initDeepLinks = [] { return done(); };
  // Declared last and so destroyed first, while the scheduler, the splash store and the fields its
  // services point to are still alive.
  std::unique_ptr<MyAppState> state;

  void record(std::string call) { calls.push_back(std::move(call)); }

  // The lambdas hold a pointer to this harness and read its fields when called, so it must stay in
  // place. A test that needs another behaviour changes the returned struct before passing it to
  // start().
  MyAppServices services() {
    MyAppServices s;
    s.isLoggedIn = [this] { return loggedIn.get(); };
    s.isKioskLoggedIn = [this] { return kioskLoggedIn.get(); };
    s.isSyncingAfterLogin = [this] { return syncing.get(); };
    s.isKarvoAdmin = [this] { return karvoAdmin; };
    s.userKey = [this] { return user.get(); };
    s.currentOrganization = [this] { return organization.get(); };
    s.isInactivityMonitoringEnabled = [this] { return monitoringEnabled; };
    s.inactivityTimeout = [this] { return timeout; };
    s.setInactivityTimeout = [this](Millis t) { timeout = t; };
    s.setIsKioskDevice = [this](bool) { record("setIsKioskDevice"); };
    s.acceptDisclaimer = [this] { record("acceptDisclaimer"); };
    s.logout = [this] {
      record("logout");
      return done();
    };
    s.clearNewLoginFlag = [this] { record("clearNewLoginFlag"); };
    s.currentRoutePath = [this] { return route; };
    // Also moves the shown route, so the next login reaction sees the page the last one went to.
    // Navigation is kept out of calls and must be checked in gos.
    s.go = [this](const std::string& target) {
      gos.push_back(target);
      route = target;
    };
    s.hasNavigator = [] { return true; };
    s.popPopupRoutes = [this] { record("popPopupRoutes"); };
    s.closeAllOverlays = [this] { record("closeAllOverlays"); };
    s.clearDrawerTiles = [this] { record("clearDrawerTiles"); };
    s.configureDrawers = [this] { record("configureDrawers"); };
    s.initDeepLinks = [this] {
      record("initDeepLinks");
      return initDeepLinks();
    };
    s.handleCommandLineArgs = [this] {
      record("handleCommandLineArgs");
      return done();
    };
    s.listenDeepLinkTokens = [this] {
      record("listenDeepLinkTokens");
      return base::async::Subscription();
    };
    s.hasPendingNavigation = [this] { return pending; };
    s.processPendingNavigation = [this] {
      record("processPendingNavigation");
      return done();
    };
    s.kioskAuthRegistered = [this] { return kioskAuthRegistered; };
    // Reports the result but does not log the kiosk account in; a test that needs that change
    // makes it through session().
    s.checkKioskAuthentication = [this]() -> Task<bool> {
      record("checkKioskAuthentication");
      co_return kioskAuthOk;
    };
    s.createHealthCheck = [this]() -> Task<std::shared_ptr<HealthCheckRunner>> { co_return health; };
    s.activityManager = &activity;
    s.kioskSessionTimeout = [this](const std::optional<std::string>& key) -> std::optional<std::chrono::minutes> {
      std::string k = key.value_or("");
      // Drops trailing blanks: "Nurse.A " becomes "Nurse.A", then "nurse.a" below. For a key of
      // blanks alone the search gives npos, npos + 1 wraps to 0 and the key ends up empty.
      k.erase(k.find_last_not_of(' ') + 1);
      std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
      // An empty key never matches a per-user entry, so with nobody logged in the machine's
      // minutes are next in line.
      if (auto it = perUser.find(k); !k.empty() && it != perUser.end()) return std::chrono::minutes(it->second);
      if (machineMinutes) return std::chrono::minutes(*machineMinutes);
      return std::nullopt;
    };
    s.kioskUserTimeouts = [this] { return perUser; };
    s.inactivityConfigChanges = &organizationChanges;
    s.closeFloatingWindows = [this] { record("closeFloatingWindows"); };
    s.unwatchAllFollowUps = [this] { record("unwatchAllFollowUps"); };
    s.trackAppStart = [this] { record("trackAppStart"); };
    s.startMemoryHeartbeat = [this] { record("startMemoryHeartbeat"); };
    s.runDevAutoFlow = [this] {
      record("runDevAutoFlow");
      return done();
    };
    s.log = [this](const std::string& line) { lines.push_back(line); };
    return s;
  }

  // Takes the services by value, so a test can change its own copy and move it in; the splash
  // store and the scheduler are shared with the harness.
  void start(bool kiosk, MyAppServices s) {
    state = std::make_unique<MyAppState>(std::move(s), splash, kiosk, scheduler);
    state->start();
  }
  void start(bool kiosk) { start(kiosk, services()); }

  // Past the splash phase and its first reactions, with the calls so far forgotten.
  void startSettled(bool kiosk) {
    start(kiosk);
    // Longer than the kiosk's splash of 3000 ms and the login delay of 300 ms together, so no
    // start-up work is left to mix with the test's own. The start and stop counters of the fakes
    // are not reset.
    scheduler.advance(Millis(5000));
    calls.clear();
    gos.clear();
    lines.clear();
  }

  void session(bool l, bool k, bool s = false) {
    // The three values reach the reactions as one change when the batch ends. Without it a switch
    // from a user to the kiosk account would pass through a state where nobody is logged in.
    base::rx::Batch batch;
    loggedIn.set(l);
    kioskLoggedIn.set(k);
    syncing.set(s);
  }

  bool logged(const std::string& part) const {
    // Matches a part of a line, so the tests do not depend on the whole wording of a log entry.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
  }
  int count(const std::string& part) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
  }
  bool called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
};

// kioskMachine is the kind of machine the state is started for, while user and kiosk are the
// accounts logged in after the change. The two are independent: a desktop can hold a kiosk
// account.
struct RouteCase {
  const char* name;
  bool kioskMachine;
  bool user;
  bool kiosk;
  bool karvoAdmin;
  bool organization;
  const char* shown;     // the route shown when the session changes
  const char* expected;  // "" for no navigation
  const char* line;      // a log line part expected, or ""
};

TEST(MyAppStateTest, LoginReactionRoutesBySessionMachineAndShownRoute) {
  const RouteCase cases[] = {
      {"desktop user", false, true, false, false, true, "/login", "/home", ""},
      {"maker admin without organization", false, true, false, true, false, "/login", "/organization-selector", ""},
      {"maker admin with organization", false, true, false, true, true, "/login", "/home", ""},
      {"kiosk account only", true, false, true, false, true, "/login", "/kiosk", ""},
      {"user and kiosk account", true, true, true, false, true, "/login", "/home", ""},
      {"kiosk in-place login on /kiosk", true, true, true, false, true, "/kiosk", "", "(#495)"},
      {"desktop login shown on /kiosk moves", false, true, false, false, true, "/kiosk", "/home", ""},
      {"on kiosk provisioning", true, false, true, false, true, "/kiosk-provisioning", "",
       "On kiosk-provisioning page, not redirecting"},
      {"already at the target", false, true, false, false, true, "/home", "", "Current route name: /home"},
      {"desktop nobody", false, false, false, false, true, "/home", "/login", "Logged out. Navigating to /login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.karvoAdmin = c.karvoAdmin;
    // Set before the start, so that it belongs to the initial picture and is not itself the change
    // that triggers the reaction.
    if (c.organization) h.organization.set(OrganizationSnapshot{.label = "org"});
    // Nobody at first for the "nobody" row needs a change: start from a user being there.
    if (!c.user && !c.kiosk) h.session(true, false);
    h.startSettled(c.kioskMachine);
    // Set after the start-up has settled, because a navigation made there would have overwritten
    // the shown route.
    h.route = c.shown;
    h.session(c.user, c.kiosk);
    // Together with the single millisecond below this pins the delay: nothing at 299 ms, the
    // navigation at 300 ms.
    h.scheduler.advance(Millis(299));
    EXPECT_TRUE(h.gos.empty()) << "before the 300 ms delay";
    h.scheduler.advance(Millis(1));
    h.scheduler.runUntilIdle();
    const std::vector<std::string> expected =
        *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
    // The whole list is compared, so a second navigation fails the row just as a wrong target
    // does.
    EXPECT_EQ(h.gos, expected);
    if (*c.line) {
      EXPECT_TRUE(h.logged(c.line));
    }
    // Of these rows only the admin without an organization ends at the selector, and the new-login
    // flag must be left alone in the others.
    EXPECT_EQ(h.called("clearNewLoginFlag"), std::string(c.expected) == "/organization-selector");
  }
}

TEST(MyAppStateTest, ChangesWithinTheDelayRunOnceAndSyncHoldsNavigationUntilItEnds) {
  Harness h;
  h.startSettled(false);
  h.session(true, false, true);
  // The delay counts from the first change and is not restarted: the changes at 100 ms are still
  // covered by the run at 300 ms. A restarted delay would not end before 400 ms and the count
  // below would be 0.
  h.scheduler.advance(Millis(100));
  h.organization.set(OrganizationSnapshot{.label = "org"});
  h.kioskLoggedIn.set(true);
  h.scheduler.advance(Millis(200));
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.count("Login Reaction: State changed."), 1);
  // The kiosk value was set after the delay had begun, so the run reads the session as it is at
  // its end, not as it was at the first change.
  EXPECT_TRUE(h.logged("isLoggedIn: true, isKioskLoggedIn: true, isSyncing: true"));
  EXPECT_TRUE(h.logged("Sync in progress, not navigating yet"));
  EXPECT_TRUE(h.gos.empty());

  // The end of the sync is a change of its own and starts a new delay, after which the navigation
  // held back before takes place.
  h.syncing.set(false);
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.gos, std::vector<std::string>{"/home"});
  // The drawers are configured after the frame, once per run that found somebody logged in.
  EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "configureDrawers"), 2);
}

// The kiosk page's rooms are followed from the kiosk's login on, before the login reaction's delay has run out,
// for as long as the kiosk's own session lasts (a personal login or the logout ends it).
TEST(MyAppStateTest, TheKioskSessionsRoomsAreFollowedAtOnceWhileItLasts) {
  Harness h;
  int follows = 0;
  int runs = 0;
  auto services = h.services();
  // The follow stands for the fleet's grouping read by a reaction of its own: it runs again while it lasts.
  services.followKioskRooms = [&] {
    ++follows;
    // The returned handle is what the state holds on to; once it lets go, the autorun stops and
    // runs no longer grows.
    return base::rx::autorun([&] {
      (void)h.organization.get();
      ++runs;
    });
  };
  auto followed = [&] {
    // Changes the organization and looks whether the autorun noticed. The label carries the run
    // count, so probes made while following differ: "org 1" takes runs from 1 to 2, then "org 2"
    // takes it to 3.
    const int before = runs;
    h.organization.set(OrganizationSnapshot{.label = "org " + std::to_string(before)});
    return runs > before;
  };
  h.start(true, std::move(services));
  h.scheduler.advance(Millis(5000));
  EXPECT_FALSE(followed());
  h.session(false, true);
  EXPECT_EQ(follows, 1) << "at the kiosk's login, not after the delay";
  EXPECT_TRUE(followed());
  // Following has begun while the navigation is still waiting for its delay.
  EXPECT_TRUE(h.gos.empty());
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.gos, std::vector<std::string>{"/kiosk"});
  EXPECT_TRUE(followed());
  h.session(true, true);  // a personal login on the kiosk
  EXPECT_FALSE(followed());
  // The kiosk is alone again, so a new follow starts. With the one at the kiosk's login that makes
  // the two counted at the end.
  h.session(false, true);
  EXPECT_TRUE(followed());
  h.session(false, false);
  EXPECT_FALSE(followed());
  EXPECT_EQ(follows, 2);
}

TEST(MyAppStateTest, PendingDeepLinkNavigationReplacesTheDefaultTarget) {
  Harness h;
  h.startSettled(false);
  // Set after the start-up, so it is the login reaction that finds the pending link.
  h.pending = true;
  h.session(true, false);
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_TRUE(h.called("processPendingNavigation"));
  // The link is handled by processPendingNavigation; the default "/home" must not be opened as
  // well.
  EXPECT_TRUE(h.gos.empty());
}

TEST(MyAppStateTest, KioskLogoutReauthenticatesAndFallsBackToLoginOnlyWhenThatFails) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    Harness h;
    h.kioskAuthOk = ok;
    // A user and the kiosk account are there from the start, so the later logout of both is a real
    // change.
    h.session(true, true);
    h.startSettled(true);
    h.session(false, false);
    h.scheduler.advance(Millis(300));
    h.scheduler.runUntilIdle();
    EXPECT_TRUE(h.called("checkKioskAuthentication"));
    // A successful check leaves the route alone, since the fake does not change the session and
    // nothing new is there to route on.
    EXPECT_EQ(h.gos, ok ? std::vector<std::string>{} : std::vector<std::string>{"/login"});
    // The health check follows the outcome: running after a successful authentication, stopped
    // after a failed one.
    EXPECT_EQ(h.state->healthCheckRunning(), ok);
    EXPECT_TRUE(h.called("clearDrawerTiles"));
  }
}

TEST(MyAppStateTest, HealthCheckRunsWhileOnlyTheKioskAccountIsLoggedIn) {
  Harness h;
  h.startSettled(true);  // the start-up kiosk check started one
  ASSERT_TRUE(h.state->healthCheckRunning());
  EXPECT_EQ(h.health->starts, 1);

  h.session(true, true);  // a user logs in: stopped
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_FALSE(h.state->healthCheckRunning());
  // One stop for the one start so far; the return of the kiosk account below brings the second
  // start.
  EXPECT_EQ(h.health->stops, 1);

  h.session(false, true);  // back to the kiosk account alone: started again
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_TRUE(h.state->healthCheckRunning());
  EXPECT_EQ(h.health->starts, 2);

  // A failed kiosk check stops it; an unregistered service is skipped.
  h.kioskAuthOk = false;
  // The result can be read at once because the fake authentication completes without waiting for
  // the scheduler.
  EXPECT_FALSE(h.state->performKioskAuthCheck().get());
  EXPECT_FALSE(h.state->healthCheckRunning());
  h.kioskAuthRegistered = false;
  EXPECT_FALSE(h.state->performKioskAuthCheck().get());
  EXPECT_TRUE(h.logged("KioskAuthService not registered yet. Skipping check."));
}

TEST(MyAppStateTest, DesktopNeverStartsAHealthCheck) {
  Harness h;
  h.startSettled(false);
  // The kiosk account alone on a desktop: the route follows the session and goes to "/kiosk", but
  // the health check depends on the kind of machine and stays off.
  h.session(false, true);
  h.scheduler.advance(Millis(300));
  h.scheduler.runUntilIdle();
  EXPECT_FALSE(h.state->healthCheckRunning());
  EXPECT_EQ(h.gos, std::vector<std::string>{"/kiosk"});
}

TEST(MyAppStateTest, OrganizationFeatureChangesRebuildTheAdminDrawersOnlyForALoggedInUser) {
  Harness h;
  auto s = h.services();
  int rebuilds = 0;
  s.rebuildAdminDrawers = [&] { ++rebuilds; };
  // The value present at start is the one later changes are compared with, and must not count as a
  // change.
  h.organization.set(OrganizationSnapshot{.label = "org"});
  h.start(false, std::move(s));
  EXPECT_EQ(rebuilds, 0);  // not at set-up
  h.organization.set(OrganizationSnapshot{.label = "org", .sotraEnabled = true});
  EXPECT_EQ(rebuilds, 0);  // nobody logged in
  h.loggedIn.set(true);
  // Ticketing is new here, so the drawers are rebuilt at once, without any time passing on the
  // scheduler.
  h.organization.set(OrganizationSnapshot{.label = "org", .hasOdooTicketing = true, .sotraEnabled = true});
  EXPECT_EQ(rebuilds, 1);
  h.organization.set(OrganizationSnapshot{
      .label = "org", .inactivityOverride = std::chrono::seconds(90), .hasOdooTicketing = true, .sotraEnabled = true});
  EXPECT_EQ(rebuilds, 1);  // a change the drawers do not show
  // Losing the organization counts as a change of its features, so the drawers are built again.
  h.organization.set(std::nullopt);
  EXPECT_EQ(rebuilds, 2);
}

// The units differ by source: the per-user and machine values are minutes, the organization's
// override is seconds and the expected value is milliseconds.
struct TimeoutCase {
  const char* name;
  std::optional<std::string> user;
  std::map<std::string, std::int64_t> perUser;
  std::optional<std::int64_t> machine;
  std::optional<std::chrono::seconds> organizationOverride;
  Millis expected;
  const char* source;
};

TEST(MyAppStateTest, InactivityTimeoutComesFromKioskFileThenOrganizationThenDefault) {
  // The first match wins. For bob the per-user list has no entry, so the machine's 20 minutes give
  // 1,200,000 ms and beat the organization's 90 s; without a machine value an override of 60 s
  // gives 60,000 ms.
  const TimeoutCase cases[] = {
      {"per-user entry, key trimmed and lower-cased",
       "Nurse.A ",
       {{"nurse.a", 5}},
       20,
       std::nullopt,
       Millis(300'000),
       "=> 300s (kioskvis user)"},
      {"another user gets the machine's",
       "bob",
       {{"nurse.a", 5}},
       20,
       std::chrono::seconds(90),
       Millis(1'200'000),
       "=> 1200s (kioskvis machine)"},
      {"nobody logged in gets the machine's",
       std::nullopt,
       {{"nurse.a", 5}},
       20,
       std::nullopt,
       Millis(1'200'000),
       "user=- rawSeconds=null => 1200s (kioskvis machine)"},
      {"organization override",
       "bob",
       {},
       std::nullopt,
       std::chrono::seconds(60),
       Millis(60'000),
       "=> 60s (org override)"},
      {"default", "bob", {}, std::nullopt, std::nullopt, Millis(600'000), "=> 600s (default fallback)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.user.set(c.user);
    h.perUser = c.perUser;
    h.machineMinutes = c.machine;
    h.organization.set(OrganizationSnapshot{.label = "org", .inactivityOverride = c.organizationOverride});
    // A value no row expects, so the result must have been written by the start; otherwise the
    // default row would pass on the harness's own ten minutes.
    h.timeout = Millis(1);
    h.start(false);
    EXPECT_EQ(h.timeout, c.expected);
    // The time-out is stored as a setting and also passed to the running monitor, and the two must
    // agree.
    EXPECT_EQ(h.activity.timeout, c.expected);
    EXPECT_TRUE(h.logged(c.source)) << h.lines.front();
  }
}

TEST(MyAppStateTest, SameTimeoutAndUserDoNotRestartTheActivityManager) {
  Harness h;
  h.user.set("bob");
  h.start(false);
  ASSERT_EQ(h.activity.starts, 1);
  // The event makes the state work the time-out out again, as the log line below shows, but an
  // equal result for the same user leaves the running timer undisturbed.
  h.organizationChanges.add({});
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.activity.starts, 1);
  EXPECT_TRUE(h.logged("[inactivity] org=- api=null user=bob"));

  h.organization.set(OrganizationSnapshot{.label = "org", .inactivityOverride = std::chrono::seconds(120)});
  // Here the same event brings a restart, because the override of 120 s differs from the time-out
  // in force.
  h.organizationChanges.add({});
  h.scheduler.runUntilIdle();
  EXPECT_EQ(h.activity.starts, 2);
  EXPECT_EQ(h.activity.timeout, Millis(120'000));

  h.user.set("alice");  // same time-out, other user: applied again
  EXPECT_EQ(h.activity.starts, 3);

  // With monitoring off, a change of user that would otherwise restart the manager must leave the
  // count at 3.
  h.monitoringEnabled = false;
  h.user.set("carol");
  EXPECT_EQ(h.activity.starts, 3);
}

TEST(MyAppStateTest, InactivityLogsOutAUserAfterClosingFollowUpsButNeverTheKioskAlone) {
  Harness h;
  h.session(false, true);
  h.startSettled(true);
  ASSERT_TRUE(h.activity.onInactivity);
  // The kiosk account is the machine's own session, so an inactive screen must not end it.
  h.activity.onInactivity();
  EXPECT_FALSE(h.called("logout"));
  EXPECT_TRUE(h.logged("only kiosk is logged in. No user logout action taken."));

  h.session(true, true);
  // The login made just above has its reaction pending, but no time is advanced, so the calls
  // gathered from here on come from the inactivity alone.
  h.calls.clear();
  h.activity.onInactivity();
  // The order matters: overlays, windows and followed rooms are closed while the user's session
  // still exists, and the logout is last.
  EXPECT_EQ(h.calls, (std::vector<std::string>{"closeAllOverlays", "closeFloatingWindows", "unwatchAllFollowUps",
                                               "popPopupRoutes", "logout"}));
}

TEST(MyAppStateTest, FailureWhileClosingFollowUpsDoesNotPreventTheLogout) {
  Harness h;
  auto s = h.services();
  std::string errorLine;
  // Thrown from one of the closing steps; the state has to report it and still go on to the
  // logout.
  s.closeFloatingWindows = [] { throw std::runtime_error("window gone"); };
  s.logUserError = [&](const std::string& line, std::exception_ptr) { errorLine = line; };
  h.session(true, false);
  h.start(false, std::move(s));
  // Called directly, without the activity manager, so neither the splash nor any timer has to run
  // first.
  h.state->handleInactivity();
  EXPECT_EQ(errorLine, "Fermeture des levées de doute au logout auto");
  EXPECT_TRUE(h.called("logout"));
}

TEST(MyAppStateTest, SplashLastsOneSecondOnDesktopsThreeOnKiosksAndRunsTheStartUpInOrder) {
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk);
    Harness h;
    auto s = h.services();
    s.checkKioskAuthentication = [&h]() -> Task<bool> {
      // Writes another name while the splash is still on, so a check made too early fails the
      // comparison of the lists.
      h.record(h.splash.isLoading() ? "checkKioskAuthentication during the splash" : "checkKioskAuthentication");
      co_return true;
    };
    h.start(kiosk, std::move(s));
    // The root view follows the flag: its switch to the application comes once the post-start steps have begun,
    // and those see the splash already off.
    auto view = base::rx::reaction([&h] { return h.splash.isLoading(); },
                                   [&h](bool loading) { h.record(loading ? "view: splash" : "view: application"); });
    const Millis length = kiosk ? Millis(3000) : Millis(1000);
    EXPECT_TRUE(h.splash.isLoading());
    // One millisecond short of the phase's end: the splash is on and no service has been called
    // yet.
    h.scheduler.advance(length - Millis(1));
    EXPECT_TRUE(h.splash.isLoading());
    EXPECT_TRUE(h.calls.empty());
    // The whole start-up runs within this last millisecond, since the fake steps finish without
    // waiting.
    h.scheduler.advance(Millis(1));
    EXPECT_FALSE(h.splash.isLoading());
    // Compared as a full sequence with calls, so a step that is missing, doubled or out of place
    // fails; a kiosk has two steps more.
    std::vector<std::string> expected{"acceptDisclaimer", "listenDeepLinkTokens", "initDeepLinks",
                                      "handleCommandLineArgs"};
    if (kiosk) expected.insert(expected.end(), {"setIsKioskDevice", "checkKioskAuthentication"});
    // The developer flow after the next frame, once the navigator is found.
    expected.insert(expected.end(), {"trackAppStart", "startMemoryHeartbeat", "view: application", "runDevAutoFlow"});
    EXPECT_EQ(h.calls, expected);
    EXPECT_EQ(h.activity.starts, 2);  // the identity reaction at set-up, then the splash phase's end
  }
}

TEST(MyAppStateTest, FailingSplashStepEndsTheSplashAndStillRunsThePostStartSteps) {
  Harness h;
  // Has no co_return, so it is a plain function that throws at the call itself and not through the
  // task it should return.
  h.initDeepLinks = []() -> Task<void> { throw std::runtime_error("no listener"); };
  h.start(false);
  h.scheduler.advance(Millis(1000));
  EXPECT_FALSE(h.splash.isLoading());
  EXPECT_TRUE(h.logged("MyApp _init error: no listener"));
  // The failure skips the remaining deep-link steps of the phase, while those that follow the
  // splash still run.
  EXPECT_FALSE(h.called("handleCommandLineArgs"));
  EXPECT_TRUE(h.called("trackAppStart"));
}

TEST(MyAppStateTest, DemoDataIsPopulatedBeforeTheSplashEndsWhenTheDemoIsOn) {
  Harness h;
  auto s = h.services();
  base::async::Completer<void> demo;
  s.demoModeActive = [] { return true; };
  s.populateDemoData = [&] { return demo.future(); };
  h.start(false, std::move(s));
  h.scheduler.advance(Millis(1000));
  // The desktop's second is over, but the demo data is still being filled in, so the splash stays.
  EXPECT_TRUE(h.splash.isLoading());
  // Completing the task resumes the state directly; the splash is off without another run of the
  // scheduler.
  demo.complete();
  EXPECT_FALSE(h.splash.isLoading());
  EXPECT_TRUE(h.logged("MyApp: Demo mode detected, populating stores with fake data"));
}

}  // namespace
}  // namespace tevra::presentation::my_app
