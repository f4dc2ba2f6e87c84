#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"

#include <exception>
#include <memory>
#include <string>

#include "base/async/coalesced_timer.h"
#include "base/rx/batch.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/kiosk/network_config_service.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

ConnectivityMonitorService* installedConnectivityMonitor = nullptr;

void logConnectivity(const std::string& message) { smartPrint("[ConnectivityMonitor] " + message); }

}  // namespace

ConnectivityMonitorService::ConnectivityMonitorService() : ConnectivityMonitorService(Options{}) {}

ConnectivityMonitorService::ConnectivityMonitorService(Options options) : options_(std::move(options)) {
  if (!options_.isLinuxKiosk) options_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!options_.scheduler) options_.scheduler = &base::async::Scheduler::current();
}

ConnectivityMonitorService& ConnectivityMonitorService::instance() {
  if (installedConnectivityMonitor) return *installedConnectivityMonitor;
  static ConnectivityMonitorService* process = new ConnectivityMonitorService();  // lives for the process
  return *process;
}

ConnectivityMonitorService* ConnectivityMonitorService::setInstance(ConnectivityMonitorService* s) {
  auto* previous = installedConnectivityMonitor;
  installedConnectivityMonitor = s;
  return previous;
}

NetworkConfigService& ConnectivityMonitorService::network() const {
  return options_.network ? *options_.network : NetworkConfigService::instance();
}

base::async::Task<void> ConnectivityMonitorService::initialize() {
  if (!options_.isLinuxKiosk()) {
    logConnectivity("Service désactivé (pas en mode kiosk Linux)");
    co_return;
  }
  co_await network().initialize();
  startMonitoring();
  logConnectivity("Service initialisé");
}

void ConnectivityMonitorService::startMonitoring() {
  if (isMonitoring_) return;
  isMonitoring_ = true;
  timer_.cancel();
  // The network service's own initialisation has just tested once: the first scheduled check is 30 s on.
  timer_ = base::async::everyCoalesced(*options_.scheduler, kCheckPeriod, [this] { checkConnectivity().detach(); });
  if (auto metrics = di::ServiceLocator::current().tryGet<NetworkMetricsService>()) {
    answers_ = metrics->endpointReachable().listen([this](const std::string&) { answerReceived(); });
    outage_ = base::rx::reaction([metrics] { return metrics->anyServerUnanswered(); },
                                 [this, metrics](bool away) {
                                   if (!away) {
                                     recheck_.cancel();
                                     return;
                                   }
                                   recheck_ = base::async::everyCoalesced(*options_.scheduler, kOutageRecheckPeriod,
                                                                          [metrics] { metrics->checkAliveNow(); });
                                 });
  }
  logConnectivity("Timer redémarré avec intervalle 30s");
  logConnectivity("Monitoring démarré");
}

void ConnectivityMonitorService::stopMonitoring() {
  timer_.cancel();
  outage_.dispose();
  recheck_.cancel();
  isMonitoring_ = false;
  logConnectivity("Monitoring arrêté");
}

base::async::Task<void> ConnectivityMonitorService::forceCheckNow() {
  logConnectivity("Check forcé immédiat");
  co_await checkConnectivity();
}

base::async::Task<void> ConnectivityMonitorService::checkConnectivity() {
  logConnectivity("Check /alive...");
  bool ok = false;
  try {
    ok = co_await network().checkConnectivity();
  } catch (const std::exception& e) {
    logConnectivity(std::string("Erreur lors de la vérification: ") + e.what());
    ok = false;
  }
  updateConnectivityStatus(ok);
}

void ConnectivityMonitorService::answerReceived() {
  if (!isConnected_.peek()) logConnectivity("Un serveur répond de nouveau");
  updateConnectivityStatus(true);
}

void ConnectivityMonitorService::updateConnectivityStatus(bool ok) {
  if (ok) {
    consecutiveFailures_ = 0;
    if (!isConnected_.peek()) {
      base::rx::action("ConnectivityMonitorService.restored", [&] { isConnected_.set(true); });
      if (onConnectivityRestored) onConnectivityRestored();
      logConnectivity("Connectivité restaurée");
    }
    return;
  }
  ++consecutiveFailures_;
  if (isConnected_.peek() && consecutiveFailures_ >= kFailuresBeforeLoss) {
    base::rx::action("ConnectivityMonitorService.lost", [&] { isConnected_.set(false); });
    if (onConnectivityLost) onConnectivityLost();
    logConnectivity("Connectivité perdue (" + std::to_string(consecutiveFailures_) + " échecs consécutifs)");
  }
}

void registerConnectivityMonitorService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<ConnectivityMonitorService>([] {
    return std::shared_ptr<ConnectivityMonitorService>(std::shared_ptr<ConnectivityMonitorService>(),
                                                       &ConnectivityMonitorService::instance());
  });
}

}  // namespace ulvi
