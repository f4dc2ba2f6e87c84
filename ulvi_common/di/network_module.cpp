#include "ulvi_common/di/network_module.h"

namespace ulvi::di {

base::async::Task<void> NetworkModule::configureNetworkModuleInjection() {
  // The one registration of this module, a NetworkMetricsService singleton, lands with the HTTP metrics
  // service of the kiosk machine services.
  co_return;
}

}  // namespace ulvi::di
