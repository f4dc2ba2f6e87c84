#include "ulvi_common/di/data_layer_injection.h"

#include "ulvi_common/di/network_module.h"

namespace ulvi::di {

base::async::Task<void> DataLayerInjection::configureDataLayerInjection() {
  base::async::Task<void> network = NetworkModule::configureNetworkModuleInjection();
  co_await network;
}

}  // namespace ulvi::di
