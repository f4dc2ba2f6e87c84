/*
 * Drives the connectivity monitor through a real NetworkConfigService whose commands are answered
 * by a scripted runner, so a test only chooses the status that curl prints. Each tick sets that
 * status and moves virtual time on by one check period, while the monitor's callbacks count losses
 * and restorations. The desktop test has no fixture: it brings its own scheduler and checks that
 * nothing is left pending on it.
 */
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"

#include "tests/ulvi_common/services/kiosk/kiosk_fixture.h"
#include "ulvi_common/services/kiosk/network_config_service.h"

namespace ulvi {
namespace {

using base::sys::FakeProcessRunner;
using Argv = std::vector<std::string>;

class ConnectivityMonitorTest : public test::KioskTest {
 protected:
  ConnectivityMonitorTest() {
    // The address and the default route always look good: without them the service reports offline
    // before it runs curl, and `status` would decide nothing.
    runner_->respondWith([this](const Argv& argv, const base::sys::ProcessOptions&) -> base::sys::ProcessResult {
      if (argv == Argv{"ip", "-o", "-j", "addr"})
        return FakeProcessRunner::ok(R"([{"addr_info":[{"family":"inet","local":"10.0.0.5","scope":"global"}]}])");
      if (argv == Argv{"ip", "route", "show", "default"}) return FakeProcessRunner::ok("default via 10.0.0.1");
      if (argv[0] == "curl") {
        ++curlCalls;
        return FakeProcessRunner::ok(status);
      }
      return FakeProcessRunner::failed(1);
    });
    monitor.onConnectivityLost = [this] { ++lost; };
    monitor.onConnectivityRestored = [this] { ++restored; };
  }

  // One scheduled check with the servers answering `code`.
  void tick(const std::string& code) {
    status = code;
    scheduler_.advance(ConnectivityMonitorService::kCheckPeriod);
    // Lets the check's coroutine finish, so the callbacks and counters are settled before the test
    // reads them.
    scheduler_.runUntilIdle();
  }

  std::string status = "200";
  int curlCalls = 0;
  int lost = 0;
  int restored = 0;
  NetworkConfigService network{
      {.runner = runner_, .isLinuxKiosk = [] { return true; }, .probeUrls = {"https://a/alive"}, .newUuid = {}}};
  ConnectivityMonitorService monitor{
      {.network = &network, .isLinuxKiosk = [] { return true; }, .scheduler = &scheduler_}};
};

TEST_F(ConnectivityMonitorTest, ThreeFailedChecksLoseTheConnectionOnceAndA200RestoresItOnce) {
  run(monitor.initialize());
  run(monitor.initialize());  // one schedule only
  EXPECT_TRUE(monitor.isMonitoring());
  // Drops any probes made while initializing, so the sum below covers the three ticks alone.
  curlCalls = 0;

  tick("000");
  tick("000");
  tick("200");  // two failures then a success: nothing declared, count reset
  EXPECT_EQ(monitor.consecutiveFailures(), 0);
  // A failed check probes the single address twice and a 200 ends the check at its first probe,
  // hence 5 calls.
  EXPECT_EQ(curlCalls, 2 + 2 + 1);

  tick("503");
  tick("000");
  EXPECT_EQ(lost, 0);
  tick("000");
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(monitor.isConnected());
  // A fourth failure still raises the count but does not report the loss again.
  tick("000");
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(monitor.consecutiveFailures(), 4);

  tick("200");
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(monitor.isConnected());
  EXPECT_EQ(monitor.consecutiveFailures(), 0);
  tick("200");
  EXPECT_EQ(restored, 1);
}

TEST_F(ConnectivityMonitorTest, StopKeepsTheStateAndAForcedCheckRunsAtOnce) {
  run(monitor.initialize());
  tick("000");
  monitor.stopMonitoring();
  curlCalls = 0;
  scheduler_.advance(ConnectivityMonitorService::kCheckPeriod * 3);
  EXPECT_EQ(curlCalls, 0);
  EXPECT_EQ(monitor.consecutiveFailures(), 1);

  status = "000";
  run(monitor.forceCheckNow());
  EXPECT_EQ(monitor.consecutiveFailures(), 2);
  // The two failures from before the restart still count, so the loss is declared by the end of
  // the next tick.
  run(monitor.initialize());
  tick("000");
  EXPECT_EQ(lost, 1);
}

TEST(ConnectivityMonitorDesktop, StartsNoScheduleOffAKiosk) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ConnectivityMonitorService monitor{
      {.network = nullptr, .isLinuxKiosk = [] { return false; }, .scheduler = &scheduler}};
  tevra::test::drive(scheduler, monitor.initialize());
  EXPECT_FALSE(monitor.isMonitoring());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace ulvi
