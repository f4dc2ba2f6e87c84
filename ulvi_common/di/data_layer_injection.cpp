#include "ulvi_common/di/data_layer_injection.h"

#include "ulvi_common/di/network_module.h"

namespace ulvi::di {

base::async::Task<void> DataLayerInjection::configureDataLayerInjection(ServiceLocator& locator) {
  base::async::Task<void> network = NetworkModule::configureNetworkModuleInjection(locator);
  co_await network;
}

}  // namespace ulvi::di
