#pragma once

#include <functional>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

class NetworkConfigService;

// Runs the network configuration service's connectivity test every 30 s on a kiosk machine, counts failed
// checks in a row, declares the connection lost at the third (the lost callback runs once per loss) and
// restored at the first success after it, or at the first answer of a server that was failing (the HTTP
// metrics tell), so that nothing waits for the next check once the servers are back. Screens install the
// callbacks; the last one assigned wins.
class ConnectivityMonitorService {
 public:
  static constexpr base::async::Millis kCheckPeriod{30'000};
  static constexpr int kFailuresBeforeLoss = 3;
  // While a server leaves its requests unanswered, the servers' /alive endpoints are asked this often (their own
  // schedule is 15 s), so the grid goes on within seconds of their return.
  static constexpr base::async::Millis kOutageRecheckPeriod{3'000};

  struct Options {
    // Default: NetworkConfigService::instance() at each use.
    NetworkConfigService* network = nullptr;
    // Default: KarvoApp::isLinuxKiosk.
    std::function<bool()> isLinuxKiosk;
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
  };

  ConnectivityMonitorService();
  explicit ConnectivityMonitorService(Options options);

  // The process-wide monitor, created on first use.
  static ConnectivityMonitorService& instance();
  static ConnectivityMonitorService* setInstance(ConnectivityMonitorService* s);

  // On a kiosk: initializes the network service and starts the 30 s schedule (once). Elsewhere nothing.
  base::async::Task<void> initialize();
  // One check now, outside the schedule (which is not reset).
  base::async::Task<void> forceCheckNow();
  // Cancels the schedule; the connected state, the count and the callbacks stay.
  void stopMonitoring();

  bool isMonitoring() const { return isMonitoring_; }
  // Tracked: a dialog that closes on the recovery reacts to it.
  bool isConnected() const { return isConnected_.get(); }
  int consecutiveFailures() const { return consecutiveFailures_; }

  std::function<void()> onConnectivityLost;
  std::function<void()> onConnectivityRestored;

  // A server answered after failing: counts as a successful check.
  void answerReceived();

 private:
  void startMonitoring();
  base::async::Task<void> checkConnectivity();
  void updateConnectivityStatus(bool ok);
  NetworkConfigService& network() const;

  Options options_;
  base::async::TimerHandle timer_;
  bool isMonitoring_ = false;
  base::rx::Observable<bool> isConnected_{true, "ConnectivityMonitorService.isConnected"};
  int consecutiveFailures_ = 0;
  base::async::Subscription answers_;  // servers answering again, from the HTTP metrics
  base::rx::Disposer outage_;          // follows whether a server leaves its requests unanswered
  base::async::TimerHandle recheck_;   // the /alive checks of an outage
};

// Registers the process-wide monitor as a lazy singleton (kiosk machines).
void registerConnectivityMonitorService(di::ServiceLocator& locator);

}  // namespace ulvi
