#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/rx/reaction.h"
#include "tests/ulvi_common/domain/store/auth/login_fakes.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"

namespace tevra::test::session {
namespace {

class LoginFlowTest : public LoginTest {
 protected:
  ulvi::UserStore& makeLoginStore() {
    return makeStore([this](ulvi::UserStoreServices& s) {
      s.packageVersion = [this] { return packageVersion_; };
      s.initializeEdition = [this]() -> base::async::Task<void> {
        ++editionInitializations_;
        co_return;
      };
    });
  }
  // The login use case answers as a successful login does: the user is put into the token store.
  void answerWith(std::shared_ptr<User> user, const std::string& url = kLogistic) {
    login_->answer.result = user;
    answeredUrl_ = url;
  }
  void login(ulvi::UserStore& store, std::string organizationLabel = "org-a", bool clearStores = true) {
    if (login_->answer.result) holdUser(answeredUrl_, login_->answer.result);
    run(store.login("ann@example.com", "secret", std::move(organizationLabel), clearStores));
  }
  int cleared() const { return fleet_->cleared + alerts_->cleared + alertFilters_->cleared + channels_->cleared; }

  std::optional<std::string> packageVersion_ = "1.2.3";
  int editionInitializations_ = 0;
  std::string answeredUrl_ = kLogistic;
};

TEST_F(LoginFlowTest, ASuccessfulLoginRunsThePostLoginStepsAndPublishesTheSynchronisation) {
  auto& store = makeLoginStore();
  auto user = boundUser("ann", 2, "org-a");
  answerWith(user);
  syncers_->statusUpdates = {{base::json::Json{{"name", "Logistic"}, {"status", "ready"}}}};
  std::vector<std::pair<std::string, double>> steps;
  store.addListener([&] {
    if (steps.empty() || steps.back().first != store.syncCurrentStep())
      steps.emplace_back(store.syncCurrentStep(), store.syncProgress());
  });
  std::vector<bool> loading;
  auto watch = base::rx::autorun([&] { loading.push_back(store.isLoading()); });

  login(store);

  EXPECT_EQ(login_->calls.at(0).organizationLabel, "org-a");
  EXPECT_EQ(loading, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(*store.loginFuture().value(), user);
  EXPECT_TRUE(store.success());
  EXPECT_EQ(store.email(), "ann@example.com");
  EXPECT_EQ(store.userOrgLabel(), "org-a");
  EXPECT_TRUE(store.ulvi_disclaimer_accepted());
  EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{true}));
  EXPECT_EQ(cleared(), 4);
  EXPECT_EQ(storeReset_->resets, 1);  // the first login after a start is an organization change
  EXPECT_EQ(networkMetrics_->starts, 1);
  EXPECT_EQ(oneSignal_->users, (std::vector<std::string>{"ann"}));
  EXPECT_EQ(kioskLoginDialog_->closes, 1);
  EXPECT_EQ(panel_->hides, 1);
  EXPECT_EQ(statistics_->refreshes, 1);
  EXPECT_FALSE(fleet_->newLogin);
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"restartSyncers", "waitInitialLoad"}));

  const std::vector<std::pair<std::string, double>> expected{{"establishing_connection", 0.0},
                                                             {"securing_connection", 0.2},
                                                             {"syncing_organizations", 0.4},
                                                             {"loading_organizations", 0.6},
                                                             {"loading_sensors", 0.85},
                                                             {"finalizing", 0.9},
                                                             {"complete", 1.0}};
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(store.isSyncingAfterLogin());
  ASSERT_EQ(store.syncApiStatuses().size(), 1u);
  EXPECT_EQ(store.syncApiStatuses()[0]["status"], "ready");

  // The login history knows the user and that a password was used; the password itself is stored only
  // encrypted, on the user record and under its oid.
  auto recent = run(loginHistory_->getRecentLogins());
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].hasPassword, true);
  EXPECT_EQ(run(user->getPassword()), "secret");
  auto stored = run(storage_->read("user_password_oid-ann"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->find("secret"), std::string::npos);

  EXPECT_TRUE(printed("SYNC: KarvoApp.packageInfo present: 1.2.3"));
  EXPECT_EQ(editionInitializations_, 0);

  advance(Millis(200));
  EXPECT_FALSE(store.success());
}

TEST_F(LoginFlowTest, RefusedCredentialsEndTheLoginQuietly) {
  auto& store = makeLoginStore();
  login(store);
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_FALSE(store.success());
  EXPECT_EQ(store.email(), std::nullopt);
  EXPECT_TRUE(saveLoginStatus_->saved.empty());
  EXPECT_TRUE(syncers_->calls.empty());
  EXPECT_EQ(storeReset_->resets, 0);
  EXPECT_EQ(store.syncCurrentStep(), "");
  EXPECT_EQ(*store.loginFuture().value(), nullptr);
  EXPECT_FALSE(store.isLoading());
}

TEST_F(LoginFlowTest, StoresAreClearedUnlessTheKioskKeepsItsRoomsOrABadgeLoginAsksSo) {
  struct Case {
    const char* name;
    bool linuxKiosk;
    std::optional<std::string> kioskOrg;  // the held kiosk account's organization
    std::string loginOrg;
    bool clearStores;
    bool cleared;
    std::string logLine;
  };
  const std::vector<Case> cases{
      {"desktop", false, std::nullopt, "org-a", true, true, "LOGIN: Stores cleared before login"},
      {"same-org kiosk", true, "org-a", "org-a", true, false, "LOGIN: Skipping store clearing (#494 same-org"},
      {"any-org on a kiosk", true, "org-a", "*", true, true, "LOGIN: Clearing stores before login"},
      {"badge on a kiosk", true, "org-a", "org-b", false, false, "LOGIN: Skipping store clearing (kiosk badge login)"},
      {"same org but not a kiosk", false, "org-a", "org-a", true, true, "LOGIN: Clearing stores before login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fleet_ = std::make_shared<FakeFleetStore>();
    alerts_ = std::make_shared<FakeAlertStore>();
    linuxKiosk_ = c.linuxKiosk;
    tokenStore_->clearKioskUser(kLogistic);
    if (c.kioskOrg) holdKioskUser(kLogistic, makeUser("kiosk", 0, c.kioskOrg));
    lines_.clear();
    auto& store = makeLoginStore();
    run(store.login("ann", "secret", c.loginOrg, c.clearStores));
    EXPECT_EQ(fleet_->cleared, c.cleared ? 1 : 0);
    EXPECT_EQ(alerts_->cleared, c.cleared ? 1 : 0);
    EXPECT_TRUE(printed(c.logLine));
  }
}

TEST_F(LoginFlowTest, TheFleetAlertAndStatisticsStoresAreResetOnlyWhenTheOrganizationChanges) {
  auto& store = makeLoginStore();
  answerWith(boundUser("ann", 2, "org-a"));
  login(store);
  EXPECT_EQ(storeReset_->resets, 1);
  login(store);  // the same person again, same organization, desktop
  EXPECT_EQ(storeReset_->resets, 1);
  EXPECT_EQ(fleet_->cleared, 2) << "the stores are still cleared before every desktop login";

  holdKioskUser(kOpenapi, makeUser("kiosk", 0, "org-k"));
  login(store);  // same user organization, but the kiosk belongs to another
  EXPECT_EQ(storeReset_->resets, 2);

  answerWith(boundUser("bob", 2, "org-b"));
  login(store);
  EXPECT_EQ(storeReset_->resets, 3);
}

TEST_F(LoginFlowTest, AMakerAdministratorIsAMarkedNewLoginAndInactivityMonitoringRestarts) {
  auto& store = makeLoginStore();
  store.setInactivityMonitoringEnabled();
  store.setInactivityTimeout(Millis(120000));
  const auto startsBefore = activity_->starts.size();
  answerWith(boundUser("root", 5, "karvo"), kBroker);
  login(store, "*");
  EXPECT_TRUE(fleet_->newLogin);
  EXPECT_TRUE(store.isKarvoAdmin());
  ASSERT_EQ(activity_->starts.size(), startsBefore + 1);
  EXPECT_EQ(activity_->starts.back().timeout, Millis(120000));
  EXPECT_TRUE(activity_->starts.back().withTokenExtension);
  EXPECT_TRUE(printed("Started inactivity monitoring with timeout: 0:02:00.000000"));
}

TEST_F(LoginFlowTest, OnAKioskWithoutItsAccountTheKioskAuthenticationIsRetriedAndTheEditionLoadedLater) {
  linuxKiosk_ = true;
  packageVersion_.reset();
  auto& store = makeLoginStore();
  answerWith(boundUser("ann", 2, "org-a"));
  kioskAuth_->answer = false;
  login(store);
  EXPECT_EQ(kioskAuth_->checks, 1);
  EXPECT_TRUE(printed("LOGIN: On linuxKiosk but no kioskUser exists"));
  EXPECT_EQ(editionInitializations_, 1);
  EXPECT_TRUE(printed("SYNC: KarvoApp.packageInfo null at login"));
  EXPECT_TRUE(store.isLoggedIn());
}

TEST_F(LoginFlowTest, AFailureAfterTheAuthenticationResetsThePopupAndReachesTheCaller) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::string step;  // syncCurrentStep after the failure
  };
  const std::vector<Case> cases{
      {"use case", [this] { login_->answer.failure = "Failed to store credentials"; }, ""},
      {"logged-in flag", [this] { saveLoginStatus_->failure = "disk full"; }, ""},
      {"syncer restart", [this] { syncers_->restartFailure = "no clients"; }, "syncing_organizations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    login_ = std::make_shared<FakeLoginUseCase>();
    saveLoginStatus_ = std::make_shared<FakeSaveLoginStatusUseCase>();
    syncers_ = std::make_shared<FakeSyncers>();
    c.breakIt();
    auto& store = makeLoginStore();
    answerWith(boundUser("ann", 2, "org-a"));
    popup_->showError("stale");
    lines_.clear();
    EXPECT_THROW(login(store), std::runtime_error);
    EXPECT_FALSE(store.success());
    EXPECT_EQ(popup_->message(), "");
    EXPECT_TRUE(printed("PopupStore reset after login error"));
    // The overlay never stays up over a failed login; the step it stopped at stays.
    EXPECT_FALSE(store.isSyncingAfterLogin());
    EXPECT_EQ(store.syncCurrentStep(), c.step);
    EXPECT_FALSE(store.isLoading());
  }
}

TEST_F(LoginFlowTest, ALoginStartedWhileOneRunsEndsAtOnceWithoutEffect) {
  auto& store = makeLoginStore();
  answerWith(boundUser("ann", 2, "org-a"));
  holdUser(answeredUrl_, login_->answer.result);
  login_->answer.delay = Millis(100);
  auto first = store.login("ann@example.com", "secret", "org-a");
  lines_.clear();
  run(store.login("bob@example.com", "other", "org-b"));
  run(store.loginAsKiosk("kiosk@home", "kiosk-pw", "home"));
  EXPECT_TRUE(printed("LOGIN: Another login is running, this one is ignored"));
  EXPECT_TRUE(printed("LOGIN: Another login is running, this kiosk login is ignored"));
  EXPECT_TRUE(loginKiosk_->calls.empty());
  run(std::move(first));
  ASSERT_EQ(login_->calls.size(), 1u);
  EXPECT_EQ(login_->calls[0].username, "ann@example.com");
  EXPECT_TRUE(store.success());
  EXPECT_EQ(saveLoginStatus_->saved, std::vector<bool>{true});

  // Once it ended, the next one runs.
  login_->answer.delay.reset();
  run(store.login("ann@example.com", "secret", "org-a"));
  EXPECT_EQ(login_->calls.size(), 2u);
}

}  // namespace
}  // namespace tevra::test::session
