#include "ulvi_common/services/login/user_activity_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/ulvi_common/services/login/login_services_fixture.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using std::chrono::seconds;

class UserActivityManagerTest : public LoginServicesTest {
 protected:
  // Seconds since the start at which the callback fired.
  std::vector<long> firings_;
  base::async::TimePoint start_ = scheduler_.now();
  UserActivityManager manager_{scheduler_};

  void start(Millis timeout, std::function<void()> extension = {}) {
    manager_.startMonitoring(
        [this] { firings_.push_back(std::chrono::duration_cast<seconds>(scheduler_.now() - start_).count()); }, timeout,
        std::move(extension));
  }
  void advanceTo(long second) {
    scheduler_.advance(std::chrono::duration_cast<Millis>(start_ + seconds(second) - scheduler_.now()));
  }
};

TEST_F(UserActivityManagerTest, FiresAtTheFirstCheckAfterTheTimeOutAndAgainAfterAnotherFullTimeOut) {
  struct Case {
    long timeout;
    long activityAt;  // -1: no input
    std::vector<long> firingsBy1300;
  };
  const Case cases[] = {
      {600, -1, {600, 1200}},  // checks run every 5 s: at or after 600 s, before 605 s
      {600, 599, {1200}},      // an input at 599 s moves the next firing to 1199 s or later
      {598, -1, {600, 1200}},  // between two checks: the next check fires
      {1, -1, {5, 10, 15}},    // shorter than the check interval: the first check fires
  };
  for (const auto& c : cases) {
    firings_.clear();
    start_ = scheduler_.now();
    start(Millis(c.timeout * 1000));
    if (c.activityAt >= 0) {
      advanceTo(c.activityAt);
      manager_.registerUserActivity();
    }
    advanceTo(c.timeout == 1 ? 15 : 1300);
    EXPECT_EQ(firings_, c.firingsBy1300) << "time-out " << c.timeout << " s";
    manager_.stopMonitoring();
  }
}

TEST_F(UserActivityManagerTest, InputOutsideMonitoringChangesNothingAndAStartCountsFromNow) {
  manager_.registerUserActivity();
  manager_.resetTimer();
  EXPECT_FALSE(manager_.isMonitoring());
  advanceTo(100);
  start(Millis(600'000));
  advanceTo(400);
  manager_.stopMonitoring();
  manager_.resetTimer();  // back in the foreground while stopped
  advanceTo(2000);
  EXPECT_TRUE(firings_.empty());
  // A restart begins with a fresh last activity, whatever came before.
  start(Millis(600'000));
  advanceTo(2599);
  EXPECT_TRUE(firings_.empty());
  advanceTo(2605);
  EXPECT_EQ(firings_, (std::vector<long>{2600}));
}

TEST_F(UserActivityManagerTest, TheExtensionRunsEveryMinuteUntilARestartWithoutIt) {
  int extensions = 0;
  start(Millis(600'000), [&] { ++extensions; });
  advanceTo(180);
  EXPECT_EQ(extensions, 3);  // on the clock, input or not
  manager_.registerUserActivity();
  start(Millis(30'000));
  advanceTo(600);
  EXPECT_EQ(extensions, 3);
  // The inactivity check goes on with the new time-out.
  ASSERT_FALSE(firings_.empty());
  EXPECT_EQ(firings_.front(), 210);
  EXPECT_TRUE(printed("Starting inactivity monitoring with timeout: 0:00:30.000000"));
}

}  // namespace
}  // namespace ulvi::test
