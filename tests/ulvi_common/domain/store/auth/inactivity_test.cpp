#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/domain/store/auth/session_fakes.h"

namespace tevra::test::session {
namespace {

using DurationText = ulvi::UserStoreTestPeer;

class InactivityTest : public SessionTest {
 protected:
  ulvi::UserStore& loggedInStore() {
    holdUser(kOpenapi, makeUser("nurse@home", 2, "home"));
    return makeStore();
  }
};

TEST_F(InactivityTest, ConfiguringWithNobodyLoggedInOnlySetsTheTimeoutAndTheFlag) {
  auto& store = makeStore();
  store.setInactivityTimeout(Millis(120000));
  store.configureInactivity();
  EXPECT_EQ(store.inactivityTimeout(), Millis(600000));
  EXPECT_TRUE(store.isInactivityMonitoringEnabled());
  EXPECT_TRUE(activity_->starts.empty());
  EXPECT_EQ(activity_->stops, 0);
  EXPECT_FALSE(printed("inactivity monitoring with timeout"));
}

TEST_F(InactivityTest, ConfiguringWithAUserLoggedInRestartsTheMonitoringWithTokenExtension) {
  auto& store = loggedInStore();
  store.configureInactivity();
  ASSERT_EQ(activity_->starts.size(), 1u);
  EXPECT_EQ(activity_->starts[0].timeout, Millis(600000));
  EXPECT_TRUE(activity_->starts[0].withTokenExtension);
  EXPECT_EQ(activity_->stops, 1);  // the previous configuration is stopped first
  EXPECT_TRUE(printed("Reconfigured inactivity monitoring with timeout: 0:10:00.000000"));
}

TEST_F(InactivityTest, AnIdleUserIsLoggedOutAtTheFirstCheckAtOrAfterTheTimeout) {
  auto& store = loggedInStore();
  store.configureInactivity();
  // The last input comes 2 s in: the time-out is reached at 602 s, the check that sees it runs at 605 s.
  advance(Millis(2000));
  activity_->registerUserActivity();
  advance(Millis(602999));
  EXPECT_TRUE(store.isLoggedIn());
  advance(Millis(1));
  EXPECT_TRUE(printed("Inactivity detected, logging out user"));
  EXPECT_FALSE(store.isLoggedIn());
  EXPECT_TRUE(store.suppressAutomaticBiometrics());
  EXPECT_FALSE(activity_->monitoring());
}

TEST_F(InactivityTest, TheMinuteHandlerProbesOnlyWhileAUserIsLoggedIn) {
  auto& store = loggedInStore();
  holdKioskUser(kLogistic, makeUser("kiosk@home", 0, "home"));
  store.configureInactivity();
  advance(Millis(60000));
  EXPECT_EQ(whoAmI_->calls, 1);
  EXPECT_TRUE(printed("Extending JWT lifetime"));
  EXPECT_TRUE(printed("Calling whoami API to extend JWT lifetime"));

  // With only the kiosk account left, the handler still runs but sends no probe.
  tokenStore_->clearUser(kOpenapi);
  tokenStore_->clearUserJWT(kOpenapi);
  lines_.clear();
  advance(Millis(60000));
  EXPECT_EQ(whoAmI_->calls, 1);
  EXPECT_TRUE(printed("Extending JWT lifetime"));
  EXPECT_FALSE(printed("Calling whoami API"));
}

TEST_F(InactivityTest, ExtendingTheJwtLifetimeReportsTheProbesAnswerAndNeverFails) {
  auto& store = loggedInStore();
  struct Case {
    const char* name;
    std::shared_ptr<User> answer;
    std::optional<std::string> failure;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"user", makeUser("nurse@home", 2, "home"), std::nullopt,
       "JWT lifetime extended successfully - whoami saved users to TokenStore"},
      {"no user", nullptr, std::nullopt, "Failed to extend JWT lifetime - no user returned"},
      {"failure", nullptr, "network down", "Error extending JWT lifetime"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    whoAmI_->answer.result = c.answer;
    whoAmI_->answer.failure = c.failure;
    EXPECT_NO_THROW(run(store.extendJwtLifetime()));
    EXPECT_TRUE(printed(c.logged));
  }
}

TEST_F(InactivityTest, DurationsPrintAsHoursMinutesSecondsAndMicroseconds) {
  EXPECT_EQ(DurationText::formatDuration(Millis(600000)), "0:10:00.000000");
  EXPECT_EQ(DurationText::formatDuration(Millis(90500)), "0:01:30.500000");
  EXPECT_EQ(DurationText::formatDuration(Millis(3L * 3600 * 1000 + 7)), "3:00:00.007000");
}

}  // namespace
}  // namespace tevra::test::session
