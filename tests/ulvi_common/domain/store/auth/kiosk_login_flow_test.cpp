#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/login_fakes.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"

namespace tevra::test::session {
namespace {

class KioskLoginFlowTest : public LoginTest {
 protected:
  // A kiosk of organization "org-a" holding its account on the logistic instance and the open API, with the
  // kiosk password given to its record as the kiosk authentication does, and a nurse of the same organization
  // logged in on top.
  ulvi::UserStore& kioskWithNurse(std::optional<std::string> kioskPassword = "kiosk-secret") {
    kioskRecord_ = boundUser("kiosk@example.com", 0, "org-a");
    if (kioskPassword) run(kioskRecord_->setPassword(*kioskPassword));
    holdKioskUser(kLogistic, kioskRecord_);
    holdKioskUser(kOpenapi, boundUser("kiosk-open", 0, "org-a"));
    holdUser(kLogistic, makeUser("nurse", 2, "org-a"));
    holdUser(kOpenapi, makeUser("nurse", 2, "org-a"));
    loginKiosk_->answer.failure.reset();
    loginKiosk_->answer.result = kioskRecord_;
    auto& store = makeStore();
    store.setIsKioskable(true);
    return store;
  }

  std::shared_ptr<User> kioskRecord_;
};

TEST_F(KioskLoginFlowTest, LoginAsKioskSavesTheFlagRestartsTheSyncersAndNotifies) {
  auto& store = makeStore();
  loginKiosk_->answer.failure.reset();
  loginKiosk_->answer.result = makeUser("kiosk", 0, "org-a");
  int notified = 0;
  store.addListener([&] { ++notified; });
  run(store.loginAsKiosk("kiosk@example.com", "pw", "org-a"));
  EXPECT_EQ(loginKiosk_->calls.at(0).username, "kiosk@example.com");
  EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{true}));
  EXPECT_TRUE(store.success());
  EXPECT_EQ(store.email(), "kiosk@example.com");
  EXPECT_EQ(networkMetrics_->starts, 1);
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"restartSyncers", "waitInitialLoad"}));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(*store.loginFuture().value(), loginKiosk_->answer.result);
}

TEST_F(KioskLoginFlowTest, AFailedKioskLoginOrRestartIsLoggedAndPassedOn) {
  auto& store = makeStore();
  EXPECT_THROW(run(store.loginAsKiosk("kiosk", "wrong", "*")), std::runtime_error);  // "Invalid user"
  EXPECT_TRUE(printed("xxxxx loginAsKiosk error"));
  EXPECT_FALSE(store.success());
  EXPECT_TRUE(store.loginFuture().rejected());
  EXPECT_TRUE(syncers_->calls.empty());

  loginKiosk_->answer.failure.reset();
  loginKiosk_->answer.result = makeUser("kiosk", 0, "org-a");
  syncers_->restartFailure = "no clients";
  EXPECT_THROW(run(store.loginAsKiosk("kiosk", "pw", "*")), std::runtime_error);
  EXPECT_FALSE(store.success());
}

TEST_F(KioskLoginFlowTest, SwitchToKioskHandsANurseOfTheKiosksOrganizationBack) {
  auto& store = kioskWithNurse();
  ASSERT_TRUE(store.isLoggedIn());
  EXPECT_TRUE(run(store.switchToKiosk()));

  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_TRUE(tokenStore_->userJwts().empty());
  EXPECT_TRUE(store.isKioskLoggedIn());
  EXPECT_EQ(tokenStore_->getKioskJWT(kOpenapi), "jwt-kiosk-" + kOpenapi);
  // The kiosk logs in again with what its own record holds.
  ASSERT_EQ(loginKiosk_->calls.size(), 1u);
  EXPECT_EQ(loginKiosk_->calls[0].username, "kiosk@example.com");
  EXPECT_EQ(loginKiosk_->calls[0].password, "kiosk-secret");
  EXPECT_EQ(loginKiosk_->calls[0].organizationLabel, "org-a");
  // The syncers stop before anything else and start again on the kiosk's tokens.
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"logout", "restartSyncers", "waitInitialLoad"}));
  EXPECT_EQ(fleet_->cleared, 0) << "the kiosk's rooms stay on screen";
  EXPECT_EQ(alerts_->cleared, 1);
  EXPECT_EQ(alertFilters_->cleared, 1);
  EXPECT_EQ(channels_->cleared, 1);
  EXPECT_EQ(activity_->stops, 1);
  EXPECT_FALSE(store.success());
  EXPECT_EQ(saveLoginStatus_->saved, (std::vector<bool>{true, false}));
  EXPECT_TRUE(printed("SWITCH_TO_KIOSK: Done — kiosk user active, no navigation"));
}

TEST_F(KioskLoginFlowTest, SwitchToKioskRefusesWithoutChangingAnything) {
  struct Case {
    const char* name;
    std::function<void(ulvi::UserStore&)> arrange;
  };
  const std::vector<Case> cases{
      {"not kioskable", [](ulvi::UserStore& s) { s.setIsKioskable(false); }},
      {"another organization",
       [this](ulvi::UserStore&) {
         tokenStore_->clearUser(kOpenapi);
         tokenStore_->clearUser(kLogistic);
         holdUser(kLogistic, makeUser("visitor", 2, "org-b"));
       }},
      {"maker administrator",
       [this](ulvi::UserStore&) {
         tokenStore_->clearUser(kOpenapi);
         tokenStore_->clearUser(kLogistic);
         holdUser(kLogistic, makeUser("root", 5, "org-a"));
       }},
      {"nobody logged in",
       [this](ulvi::UserStore&) {
         tokenStore_->clearUser(kOpenapi);
         tokenStore_->clearUser(kLogistic);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    syncers_->calls.clear();
    auto& store = kioskWithNurse();
    c.arrange(store);
    const auto usersBefore = tokenStore_->users().keys();
    EXPECT_FALSE(run(store.switchToKiosk()));
    EXPECT_EQ(tokenStore_->users().keys(), usersBefore);
    EXPECT_TRUE(syncers_->calls.empty());
    EXPECT_TRUE(loginKiosk_->calls.empty());
    EXPECT_EQ(alerts_->cleared, 0);
  }
}

TEST_F(KioskLoginFlowTest, AKioskRecordWithoutPasswordFailsTheSwitchAfterTheUserTokensAreGone) {
  auto& store = kioskWithNurse(std::nullopt);
  EXPECT_FALSE(run(store.switchToKiosk()));
  EXPECT_TRUE(printed("SWITCH_TO_KIOSK: Failed, falling back to logout"));
  EXPECT_EQ(syncers_->calls, (std::vector<std::string>{"logout"}));
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_TRUE(store.isKioskLoggedIn());
  EXPECT_TRUE(loginKiosk_->calls.empty());
  EXPECT_TRUE(saveLoginStatus_->saved.empty());
}

}  // namespace
}  // namespace tevra::test::session
