#include "ulvi_common/di/network_module.h"

#include <memory>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/services/network_metrics_service.h"

namespace ulvi::di {

base::async::Task<void> NetworkModule::configureNetworkModuleInjection(ServiceLocator& locator) {
  // One metrics store for the process: the request interceptors record into it and the session starts and
  // stops its timers through the interface.
  // A configuration run again after a failed start keeps the store it made.
  if (locator.isRegistered<NetworkMetricsService>()) co_return;
  auto metrics = std::make_shared<NetworkMetricsService>();
  locator.registerSingleton<NetworkMetricsService>(metrics);
  locator.registerSingleton<NetworkMetricsServiceInterface>(metrics);
  co_return;
}

}  // namespace ulvi::di
