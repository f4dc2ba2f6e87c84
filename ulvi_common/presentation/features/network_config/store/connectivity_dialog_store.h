#pragma once

// ConnectivityDialogStore: the state of the connectivity-lost dialog: the machine's interfaces and routes,
// loaded when it opens and every 3 s after (a tick is skipped while the previous load runs: each load starts
// about ten processes), and the rule that closes it: the monitor turning connected (a successful check, or a
// server answering again) closes this dialog at once through its own `close` (a page opened above it stays),
// and so does a tick that finds it connected. Loop thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"
#include "ulvi_common/services/network_info_service.h"

namespace ulvi {

class ConnectivityMonitorService;

// The status badge of an interface card: a translation key and its look ("success", "warning", "error").
struct InterfaceBadge {
  std::string key;
  std::string look;
  friend bool operator==(const InterfaceBadge&, const InterfaceBadge&) = default;
};

class ConnectivityDialogStore : public std::enable_shared_from_this<ConnectivityDialogStore> {
 public:
  static constexpr base::async::Millis kRefreshPeriod{3000};

  struct Options {
    // Defaults: the process-wide services, Scheduler::current().
    ConnectivityMonitorService* monitor = nullptr;
    NetworkInfoService* info = nullptr;
    base::async::Scheduler* scheduler = nullptr;
    // Closes this dialog.
    std::function<void()> close{};
  };

  // Made through std::make_shared: its tasks keep it alive until they end.
  explicit ConnectivityDialogStore(Options options);
  ~ConnectivityDialogStore();
  ConnectivityDialogStore(const ConnectivityDialogStore&) = delete;
  ConnectivityDialogStore& operator=(const ConnectivityDialogStore&) = delete;

  const std::vector<NetworkInterfaceInfo>& interfaces() const { return interfaces_.get(); }
  const std::vector<NetworkRoute>& routes() const { return routes_.get(); }
  // The first load has not finished yet.
  bool loading() const { return loading_.get(); }

  // The first load and the 3 s refresh.
  void open();
  base::async::Task<void> load();
  // The network page opened from the dialog was closed: an immediate check of the monitor (the next tick
  // reads its outcome).
  base::async::Task<void> configurationPageClosed();
  // The dialog went: the timer stops, no load changes anything any more.
  void dispose();

  static InterfaceBadge badgeOf(const NetworkInterfaceInfo& info);
  static bool isDefaultRoute(const NetworkRoute& route) { return route.destination == "default"; }

 private:
  base::async::Task<void> tick();
  void closeIfConnected();
  ConnectivityMonitorService& monitor() const;

  Options options_;
  bool disposed_ = false;
  bool loadRunning_ = false;
  base::async::TimerHandle timer_;
  base::rx::Disposer recovery_;
  base::rx::Observable<std::vector<NetworkInterfaceInfo>> interfaces_{{}, "NetworkConnectivityDialog.interfaces"};
  base::rx::Observable<std::vector<NetworkRoute>> routes_{{}, "NetworkConnectivityDialog.routes"};
  base::rx::Observable<bool> loading_{true, "NetworkConnectivityDialog.isLoading"};
};

}  // namespace ulvi
