#pragma once

// NetworkConnectivityDialog: the kiosk's connection-lost dialog, centred (a tap beside it does nothing): the
// machine's interfaces and routes, refreshed every 3 s, a button into the network page, and no close button:
// it closes itself once the connectivity monitor reports the connection back.

#include <functional>

#include "base/async/task.h"

namespace base::async {
class Scheduler;
}
namespace ui {
class OverlayHost;
}

namespace ulvi {

class ConnectivityMonitorService;
class NetworkInfoService;

struct NetworkConnectivityDialogOptions {
  // Defaults: the process-wide services, Scheduler::current(), openNetworkConfigPage.
  ConnectivityMonitorService* monitor = nullptr;
  NetworkInfoService* info = nullptr;
  base::async::Scheduler* scheduler = nullptr;
  std::function<base::async::Task<void>(ui::OverlayHost&)> openConfigPage{};
};

// Ends once the dialog closed.
base::async::Task<void> showNetworkConnectivityDialog(ui::OverlayHost& host);
base::async::Task<void> showNetworkConnectivityDialog(ui::OverlayHost& host, NetworkConnectivityDialogOptions options);

}  // namespace ulvi
