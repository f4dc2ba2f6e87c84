#include "ulvi_common/presentation/features/network_config/store/connectivity_dialog_store.h"

#include "tests/ulvi_common/presentation/features/network_config/store/network_page_fixture.h"

namespace ulvi {
namespace {

using base::async::Millis;
using base::sys::FakeProcessRunner;

class ConnectivityDialogStoreTest : public test::NetworkPageTest {
 protected:
  std::shared_ptr<ConnectivityDialogStore> open() {
    auto s = std::make_shared<ConnectivityDialogStore>(ConnectivityDialogStore::Options{
        .monitor = &monitor_, .info = &info_, .scheduler = &scheduler_, .close = [this] { ++closed_; }});
    s->open();
    return s;
  }
  // Three failed checks: the monitor reports the connection lost.
  void loseConnection() {
    runner_->respondToProgram("curl", FakeProcessRunner::ok("000"));
    for (int i = 0; i < 3; ++i) run(monitor_.forceCheckNow());
    ASSERT_FALSE(monitor_.isConnected());
  }
  int routeRuns() const { return count({"ip", "route"}); }
  int closed_ = 0;
};

TEST_F(ConnectivityDialogStoreTest, ShowsInterfacesAndRoutesRefreshedEveryThreeSeconds) {
  loseConnection();
  runner_->setDelay(Millis(10));
  auto s = open();
  EXPECT_TRUE(s->loading());
  EXPECT_TRUE(s->routes().empty());  // "no routes" already shows while the first load runs
  scheduler_.advance(Millis(100));
  EXPECT_FALSE(s->loading());
  ASSERT_EQ(s->interfaces().size(), 2u);
  ASSERT_EQ(s->routes().size(), 1u);  // the route without a gateway is left out
  EXPECT_TRUE(ConnectivityDialogStore::isDefaultRoute(s->routes()[0]));
  EXPECT_EQ(routeRuns(), 1);
  scheduler_.advance(Millis(3000));
  EXPECT_EQ(routeRuns(), 2);
  EXPECT_EQ(closed_, 0);
}

TEST_F(ConnectivityDialogStoreTest, ATickIsSkippedWhileThePreviousLoadRuns) {
  loseConnection();
  runner_->setDelay(Millis(2000));  // a load takes 4 s here: interfaces, then routes
  auto s = open();
  scheduler_.advance(Millis(3000));  // the tick finds the first load running
  scheduler_.advance(Millis(3000));
  EXPECT_EQ(count({"iwgetid", "-r", "wlp2s0"}), 2);  // at 0 s and 6 s, none at 3 s
  scheduler_.advance(Millis(20000));
  EXPECT_EQ(closed_, 0);
  // The dialog goes: the load still out ends, and nothing starts after it.
  s->dispose();
  scheduler_.advance(Millis(5000));
}

TEST_F(ConnectivityDialogStoreTest, ClosesItselfOnceTheMonitorIsConnectedAgain) {
  loseConnection();
  auto s = open();
  scheduler_.advance(Millis(3000));
  EXPECT_EQ(closed_, 0);
  // The configuration page closed: its forced check finds the servers back, and the dialog goes with it.
  runner_->respondToProgram("curl", FakeProcessRunner::ok("200"));
  run(s->configurationPageClosed());
  EXPECT_TRUE(monitor_.isConnected());
  EXPECT_EQ(closed_, 1);
  scheduler_.advance(Millis(9000));
  EXPECT_EQ(closed_, 1);  // once
}

TEST_F(ConnectivityDialogStoreTest, AServerAnsweringAgainClosesItWithoutWaitingForACheck) {
  loseConnection();
  auto s = open();
  scheduler_.advance(Millis(1000));
  // What the HTTP metrics report when a request to a failing server succeeds.
  monitor_.answerReceived();
  EXPECT_TRUE(monitor_.isConnected());
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(monitor_.consecutiveFailures(), 0);
  scheduler_.advance(Millis(6000));
  EXPECT_EQ(closed_, 1);
}

TEST_F(ConnectivityDialogStoreTest, TheBadgeFollowsTheInterfaceState) {
  NetworkInterfaceInfo up{"wlp2s0", "m", false, std::nullopt, "WiFi", std::nullopt, true};
  EXPECT_EQ(ConnectivityDialogStore::badgeOf(up), (InterfaceBadge{"tevra.network.status_up_no_ip", "warning"}));
  up.isConnected = true;
  up.ipAddress = "192.168.1.20";
  EXPECT_EQ(ConnectivityDialogStore::badgeOf(up), (InterfaceBadge{"tevra.network.status_connected", "success"}));
  up.isUp = false;
  EXPECT_EQ(ConnectivityDialogStore::badgeOf(up), (InterfaceBadge{"tevra.network.status_down", "error"}));
}

TEST_F(ConnectivityDialogStoreTest, AMachineWithoutDefaultRouteListsNoRoute) {
  runner_->respond({"ip", "route"}, FakeProcessRunner::ok("192.168.1.0/24 dev wlp2s0 proto kernel\n"));
  auto s = open();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(s->loading());
  EXPECT_TRUE(s->routes().empty());
  s->dispose();
  scheduler_.advance(Millis(9000));
  EXPECT_EQ(routeRuns(), 1);  // the timer went with it
}

}  // namespace
}  // namespace ulvi
