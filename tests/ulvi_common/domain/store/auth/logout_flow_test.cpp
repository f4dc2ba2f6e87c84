/*
 * Runs the user store's logout against fakes and checks what is left: tokens, caches, routes,
 * syncer calls and the logging-out flag. A test puts a person, and sometimes a kiosk account, into
 * the token store, builds the store with makeStore(), drives logout() with run() and reads the
 * counters and lists the fakes kept. Hooks on the fakes sample the state in the middle of a
 * logout, which is how the order of its steps is tested. A fake has to be replaced before
 * makeStore(), because the store receives the pointers held at that moment; settings on a fake
 * already handed over can still change later.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "base/rx/reaction.h"
#include "tests/ulvi_common/domain/store/auth/logout_fakes.h"
#include "ulvi_common/core/stores/error_store.h"

namespace tevra::test::session {
namespace {

// Keeps the syncers and the fleet cache under their derived types as well, so that a test reaches
// onLogout, keys and clearedUsers without a cast.
class LogoutTest : public SessionTest {
 protected:
  // The base goes first: it creates storage_, over which fresh() builds the token store that
  // replaces the base's own.
  void SetUp() override {
    SessionTest::SetUp();
    fresh();
  }

  // A new session: an empty token store and collaborators that have seen nothing.
  void fresh() {
    // The old store must go before the next case puts in its data. makeStore() alone would destroy
    // it only once the new one is built.
    store_.reset();
    ulvi::TokenStore::Options o;
    o.serverKeys = [] { return ulvi::SourceKeys::current(); };
    // Read at each question, so a test may set linuxKiosk_ after fresh(), as the table of kiosk
    // cases does.
    o.isLinuxKiosk = [this] { return linuxKiosk_; };
    tokenStore_ = std::make_shared<ulvi::TokenStore>(storage_, std::move(o));
    watched_ = std::make_shared<WatchedSyncers>();
    // One object under two pointers: services() hands out syncers_, the tests rig and read
    // watched_. Replacing only one of them would leave a test watching a fake the store never
    // calls. The same holds for cache_ and fleetCache_.
    syncers_ = watched_;
    cache_ = std::make_shared<UserFleetCache>();
    fleetCache_ = cache_;
    fleet_ = std::make_shared<FakeFleetStore>();
    alerts_ = std::make_shared<FakeAlertStore>();
    alertFilters_ = std::make_shared<FakeAlertFilterStore>();
    channels_ = std::make_shared<FakeNotificationChannelStore>();
    userList_ = std::make_shared<FakeUserList>();
    customizationStatuses_ = std::make_shared<FakeCustomizationStatuses>();
    router_ = std::make_shared<FakeRouter>();
    kioskAuth_ = std::make_shared<FakeKioskAuth>();
    networkMetrics_ = std::make_shared<FakeNetworkMetrics>();
    saveLoginStatus_ = std::make_shared<FakeSaveLoginStatusUseCase>();
    lines_.clear();
  }

  // A person of `organization` on every server, logged in on this machine.
  void holdPerson(const std::string& username, const std::string& organization) {
    // One person makes two records, one for each of these servers, which is why the tests expect
    // users().size() to be 2. The logistic server is left to the kiosk account.
    holdUser(kOpenapi, makeUser(username, 2, organization));
    holdUser(kBroker, makeUser(username, 2, organization));
  }

  // Looks at records and tokens separately, since the token store keeps them apart. The kiosk half
  // is left out, so the check also fits the cases where the kiosk stays logged in.
  void expectNoPersonHeld() {
    EXPECT_TRUE(tokenStore_->users().empty());
    EXPECT_TRUE(tokenStore_->userJwts().empty());
  }

  std::shared_ptr<WatchedSyncers> watched_;
  std::shared_ptr<UserFleetCache> cache_;
};

// Without a kiosk device both halves of the session go, the person's and the kiosk account's.
TEST_F(LogoutTest, ADesktopLogoutEndsEverySessionAndReturnsToLogin) {
  auto& store = makeStore();
  holdPerson("nurse@home", "home");
  holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home"));
  // The fake cache drops the keys that contain the user name: "nurse@home" matches the first and
  // not the second, so one entry must survive.
  cache_->keys = {"fleet_nurse@home_organizations", "fleet_doctor@home_organizations"};
  // Optional, so that a hook that never ran is noticed: an empty value equals neither 2 nor 0.
  std::optional<std::size_t> usersWhenSyncersStopped;
  bool loggingOutWhenSyncersStopped = false;
  watched_->onLogout = [&] {
    usersWhenSyncersStopped = tokenStore_->users().size();
    loggingOutWhenSyncersStopped = store.isLoggingOut();
  };
  // The screens close before the session's data goes.
  std::optional<std::size_t> usersWhenScreensClosed;
  router_->onClose = [&] { usersWhenScreensClosed = tokenStore_->users().size(); };
  // The organization's user list goes too, after the four stores.
  std::vector<int> storesClearedBeforeUsers;
  // Copies the four counters at the moment the user list is cleared; {1, 1, 1, 1} then proves that
  // each of the four was cleared once before it.
  userList_->onClear = [&] {
    storesClearedBeforeUsers = {fleet_->cleared, alerts_->cleared, alertFilters_->cleared, channels_->cleared};
  };
  // Then the organization's customization statuses (no screen is left to read them).
  std::optional<int> usersClearedBeforeStatuses;
  std::optional<int> screensClosedBeforeStatuses;
  customizationStatuses_->onClear = [&] {
    usersClearedBeforeStatuses = userList_->cleared;
    screensClosedBeforeStatuses = router_->closes;
  };

  run(store.logout());

  expectNoPersonHeld();
  EXPECT_TRUE(tokenStore_->kioskUsers().empty());
  EXPECT_TRUE(tokenStore_->kioskJwts().empty());
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_FALSE(store.isKioskLoggedIn());
  // The syncers stop while the tokens they send are still there.
  EXPECT_EQ(usersWhenSyncersStopped, 2u);
  EXPECT_TRUE(loggingOutWhenSyncersStopped);
  EXPECT_FALSE(store.isLoggingOut());
  // No "initialize" follows, as no kiosk session is left to sync for.
  EXPECT_EQ(watched_->calls, (std::vector<std::string>{"logout"}));
  EXPECT_EQ(fleet_->cleared, 1);
  EXPECT_EQ(alerts_->cleared, 1);
  EXPECT_EQ(alertFilters_->cleared, 1);
  EXPECT_EQ(channels_->cleared, 1);
  EXPECT_EQ(userList_->cleared, 1);
  EXPECT_EQ(storesClearedBeforeUsers, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(customizationStatuses_->cleared, 1);
  EXPECT_EQ(usersClearedBeforeStatuses, 1);
  EXPECT_EQ(screensClosedBeforeStatuses, 1);
  // Only the leaving user's cache entries go, although their record is gone by the time the caches are emptied.
  EXPECT_EQ(cache_->clearedUsers, (std::vector<std::string>{"nurse@home"}));
  EXPECT_EQ(cache_->keys, (std::vector<std::string>{"fleet_doctor@home_organizations"}));
  EXPECT_EQ(router_->paths, (std::vector<std::string>{"/login"}));
  EXPECT_EQ(router_->closes, 1);
  EXPECT_EQ(usersWhenScreensClosed, 2u);
  EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{false}));
  EXPECT_EQ(networkMetrics_->stops, 1);
  EXPECT_FALSE(activity_->monitoring());
  // A lower bound, because the fake counts repeated stops too and a second one changes nothing.
  EXPECT_GE(activity_->stops, 1);
  EXPECT_TRUE(store.suppressAutomaticBiometrics());
  EXPECT_FALSE(store.success());
  EXPECT_EQ(kioskAuth_->checks, 0);
  EXPECT_TRUE(printed("\U0001F6AA LOGOUT: Taking normal logout path"));
  EXPECT_TRUE(printed("LOGOUT: Navigating to login page (non-kiosk device)"));
}

// Whatever path the logout takes, a kiosk machine must end with no person, a kiosk session and the
// kiosk screen. The rows differ in who leaves and in whether a kiosk account was there to keep.
TEST_F(LogoutTest, KioskMachinesKeepOrRegainTheirKioskSession) {
  struct Case {
    const char* name;
    bool linuxKiosk;
    bool kioskable;
    std::optional<std::string> kioskOrganization;  // none: no kiosk account held
    std::string personOrganization;
    // "initialize" after "logout" means the syncers were started again for the kiosk account that
    // stayed.
    std::vector<std::string> syncerCalls;
    std::vector<std::string> routes;
    int kioskChecks;
  };
  // In the last row nothing is held for the kiosk, so the logout goes to "/login", asks for one
  // authentication check, whose hook logs the kiosk in, and only then goes to "/kiosk".
  const std::vector<Case> cases{
      {"a person of the kiosk's organization", true, true, "home", "home", {"logout", "initialize"}, {"/kiosk"}, 0},
      {"a maker administrator", true, true, "home", "karvo", {"logout", "initialize"}, {"/kiosk"}, 0},
      // The normal path, ending as the kiosk path does while the kiosk account is held.
      {"a person of another organization", true, true, "home", "elsewhere", {"logout", "initialize"}, {"/kiosk"}, 0},
      {"a kiosk that never authenticated", true, false, "home", "home", {"logout", "initialize"}, {"/kiosk"}, 0},
      {"a kiosk whose kiosk account was lost", true, true, std::nullopt, "home", {"logout"}, {"/login", "/kiosk"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    linuxKiosk_ = c.linuxKiosk;
    // The authentication check logs the kiosk account in again.
    kioskAuth_->onCheck = [this] { holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home")); };
    auto& store = makeStore();
    store.setIsKioskDevice(true);
    store.setIsKioskable(c.kioskable);
    holdPerson("nurse@" + c.personOrganization, c.personOrganization);
    if (c.kioskOrganization) holdKioskUser(kLogistic, makeUser("kiosk@home", 0, *c.kioskOrganization));
    // Counts the moments at which the kiosk session is lost. The check after the logout could not
    // tell a session that was kept from one that was dropped and restored.
    int kioskDrops = 0;
    auto watch =
        base::rx::reaction([&] { return store.isKioskLoggedIn(); }, [&](bool held) { kioskDrops += held ? 0 : 1; });

    run(store.logout());

    expectNoPersonHeld();
    EXPECT_TRUE(store.isKioskLoggedIn());
    // A kept and a regained session carry the same token text, because both come from
    // holdKioskUser().
    EXPECT_EQ(*tokenStore_->getKioskJWT(kLogistic), "jwt-kiosk-" + kLogistic);
    if (c.kioskOrganization) {
      EXPECT_EQ(kioskDrops, 0);
    }
    EXPECT_EQ(watched_->calls, c.syncerCalls);
    EXPECT_EQ(router_->paths, c.routes);
    EXPECT_EQ(kioskAuth_->checks, c.kioskChecks);
    EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{false}));
    EXPECT_EQ(channels_->cleared, 1);
    EXPECT_FALSE(store.isLoggingOut());
  }
}

TEST_F(LogoutTest, AFailureWhileEmptyingTheStoresOnTheKioskPathRunsTheNormalPath) {
  linuxKiosk_ = true;
  auto& store = makeStore();
  store.setIsKioskDevice(true);
  store.setIsKioskable(true);
  holdPerson("nurse@home", "home");
  holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home"));
  // The failure stays set, so clearing the channels throws on both paths: the first time it sends
  // the logout to the normal path, the second time it is logged and passed over.
  channels_->failure = "channel store broken";

  run(store.logout());

  EXPECT_TRUE(printed("Error during kiosk login"));
  EXPECT_TRUE(printed("LOGOUT: Taking normal logout path"));
  EXPECT_TRUE(printed("Error clearing stores during logout"));
  expectNoPersonHeld();
  // A Linux kiosk keeps its kiosk half on the normal path too.
  EXPECT_TRUE(store.isKioskLoggedIn());
  // The first "logout" is the kiosk path's, the second the normal path's, which then starts the
  // syncers for the kiosk account still held.
  EXPECT_EQ(watched_->calls, (std::vector<std::string>{"logout", "logout", "initialize"}));
  EXPECT_EQ(router_->paths, std::vector<std::string>{"/kiosk"});
  // Saved once, although two paths were begun.
  EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{false}));
  EXPECT_FALSE(store.isLoggingOut());
}

// Each of these steps may fail without stopping the others: the person still goes, the stores are
// still cleared and the user sees no error.
TEST_F(LogoutTest, AFailingGuardedStepIsLoggedAndTheLogoutGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"saving the logged-in flag", [this] { saveLoginStatus_->failure = "preferences read-only"; },
       "Error persisting login status during logout"},
      {"stopping the syncers", [this] { watched_->onLogout = [] { throw std::runtime_error("busy"); }; },
       "Error stopping syncers during logout"},
      {"navigating", [this] { router_->failure = "no route"; }, "Error navigating to login after logout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // Has to follow fresh(), which replaces the fakes. The functions capture the fixture and so
    // reach the new fake, not the one present when the table was built.
    c.breakIt();
    auto& store = makeStore();
    holdPerson("nurse@home", "home");
    std::vector<std::string> shown;
    auto watch = base::rx::reaction([&] { return errorStore_->errorMessage(); },
                                    [&](const std::string& m) { shown.push_back(m); });

    run(store.logout());

    EXPECT_TRUE(printed(c.logged));
    expectNoPersonHeld();
    EXPECT_EQ(channels_->cleared, 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(store.isLoggingOut());
  }
}

TEST_F(LogoutTest, AnUnexpectedFailureIsShownAndEndsTheLogout) {
  linuxKiosk_ = true;
  // Thrown inside checkAuthentication(), so it reaches the logout through the awaited task. No
  // kiosk account is held here, which is what makes the logout ask for the check.
  kioskAuth_->onCheck = [] { throw std::runtime_error("kiosk server unreachable"); };
  auto& store = makeStore();
  store.setIsKioskDevice(true);
  holdPerson("nurse@home", "home");
  std::vector<std::string> shown;
  auto watch = base::rx::reaction([&] { return errorStore_->errorMessage(); },
                                  [&](const std::string& m) { shown.push_back(m); });

  run(store.logout());

  EXPECT_TRUE(printed("Error during logout"));
  ASSERT_FALSE(shown.empty());
  // Only the first message is compared, since the reaction records later changes of the message as
  // well.
  EXPECT_EQ(shown.front(), "Logout failed: kiosk server unreachable");
  // The navigation to the kiosk after the check is skipped.
  EXPECT_EQ(router_->paths, (std::vector<std::string>{"/login"}));
  EXPECT_FALSE(store.isLoggingOut());
  expectNoPersonHeld();
}

// Waits in its step until the test lets it go on.
struct HeldFleetCache : UserFleetCache {
  bool released = false;
  // Looks at the flag every 10 ms of scheduler time, so the logout stays suspended here. The name
  // is taken by value because it must outlive those suspensions.
  base::async::Task<void> clearCachesOfUser(std::string username) override {
    while (!released) co_await base::async::delay(Millis(10));
    co_await UserFleetCache::clearCachesOfUser(std::move(username));
  }
};

TEST_F(LogoutTest, ALogoutStartedWhileOneRunsJoinsIt) {
  // Replaces the cache before makeStore(); cache_ still points at the old one, so this test reads
  // held instead.
  auto held = std::make_shared<HeldFleetCache>();
  fleetCache_ = held;
  auto& store = makeStore();
  holdPerson("nurse@home", "home");

  // Neither call is driven yet: the first runs up to the held cache step, and the second finds it
  // running.
  auto first = store.logout();
  auto second = store.logout();
  EXPECT_TRUE(printed("LOGOUT: A logout is running, joining it"));
  EXPECT_FALSE(first.isReady());
  EXPECT_FALSE(second.isReady());
  held->released = true;
  // Only the second task is driven, yet the first is ready afterwards, so both waited for the same
  // run.
  run(std::move(second));
  EXPECT_TRUE(first.isReady());
  run(std::move(first));
  // One run: the syncers stopped, the status saved and the route taken once.
  EXPECT_EQ(watched_->calls, std::vector<std::string>{"logout"});
  EXPECT_EQ(saveLoginStatus_->saved, std::vector<bool>{false});
  EXPECT_EQ(router_->paths, std::vector<std::string>{"/login"});
  EXPECT_EQ(held->clearedUsers, std::vector<std::string>{"nurse@home"});
  EXPECT_FALSE(store.isLoggingOut());
}

// A large answer still decoded after the logout's own trim (a fleet poll stopped in flight) puts the JSON
// reader's spare parser back, tens of megabytes at a large customer: the logout's later turns let it go again.
TEST_F(LogoutTest, AParserKeptAfterTheLogoutIsLetGoLater) {
  // A setting of the whole process, not of the store, so it is put back to 0 at the end.
  base::json::setKeptParseBytes(base::json::kDesktopKeptParseBytes);
  auto& store = makeStore();
  holdPerson("nurse@home", "home");
  run(store.logout());
  {
    // "[1", 1,048,576 blanks and "]" make 1,048,579 bytes, so the parser's capacity must exceed 1
    // << 20. The block ends the answer's life, and with it the use of its parser, before the
    // capacity is read.
    const base::json::ParsedJson answer("[1" + std::string(std::size_t{1} << 20, ' ') + "]");
    ASSERT_TRUE(answer.hasDom());
  }
  ASSERT_GT(base::json::keptParserCapacity(), std::size_t{1} << 20);
  // Moves the scheduler's clock by 25 seconds without waiting, which gives the logout's later
  // turns their chance to run.
  advance(Millis(25000));
  EXPECT_EQ(base::json::keptParserCapacity(), 0u);
  base::json::setKeptParseBytes(0);
}

}  // namespace
}  // namespace tevra::test::session
