#include "ulvi_common/presentation/features/network_config/store/connectivity_dialog_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

ConnectivityDialogStore::ConnectivityDialogStore(Options options) : options_(std::move(options)) {
  if (!options_.info) options_.info = &NetworkInfoService::instance();
  if (!options_.scheduler) options_.scheduler = &base::async::Scheduler::current();
}

ConnectivityDialogStore::~ConnectivityDialogStore() = default;

ConnectivityMonitorService& ConnectivityDialogStore::monitor() const {
  return options_.monitor ? *options_.monitor : ConnectivityMonitorService::instance();
}

void ConnectivityDialogStore::open() {
  load().detach();
  timer_ = options_.scheduler->every(kRefreshPeriod, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->tick().detach();
  });
  // Closed as soon as the servers are back, not at the next refresh: alerts that came with the return are not
  // left under it.
  recovery_ = base::rx::reaction([this] { return monitor().isConnected(); },
                                 [weak = weak_from_this()](bool connected) {
                                   if (auto self = weak.lock(); self && connected) self->closeIfConnected();
                                 });
}

void ConnectivityDialogStore::closeIfConnected() {
  if (disposed_ || !monitor().isConnected()) return;
  disposed_ = true;
  timer_.cancel();
  recovery_.dispose();
  if (options_.close) options_.close();
}

void ConnectivityDialogStore::dispose() {
  disposed_ = true;
  timer_.cancel();
  recovery_.dispose();
}

base::async::Task<void> ConnectivityDialogStore::load() {
  auto self = shared_from_this();
  loadRunning_ = true;
  std::optional<std::string> failure;
  try {
    auto interfaces = co_await options_.info->getNetworkInterfaces();
    auto routes = co_await options_.info->getNetworkRoutes();
    loadRunning_ = false;
    if (disposed_) co_return;
    base::rx::action("NetworkConnectivityDialog._loadDiagnosticInfo", [&] {
      interfaces_.set(std::move(interfaces));
      routes_.set(std::move(routes));
      loading_.set(false);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure) co_return;
  loadRunning_ = false;
  smartPrint("[NetworkConnectivityDialog] Erreur de chargement: " + *failure);
  if (!disposed_) loading_.set(false);  // the lists keep what they held
}

base::async::Task<void> ConnectivityDialogStore::tick() {
  auto self = shared_from_this();
  if (disposed_) co_return;
  if (!loadRunning_) co_await load();
  if (disposed_) co_return;
  closeIfConnected();
}

base::async::Task<void> ConnectivityDialogStore::configurationPageClosed() {
  auto self = shared_from_this();
  co_await monitor().forceCheckNow();
}

InterfaceBadge ConnectivityDialogStore::badgeOf(const NetworkInterfaceInfo& info) {
  if (info.isUp && info.isConnected) return {"tevra.network.status_connected", "success"};
  if (info.isUp) return {"tevra.network.status_up_no_ip", "warning"};
  return {"tevra.network.status_down", "error"};
}

}  // namespace ulvi
