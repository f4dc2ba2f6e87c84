#include "ulvi_common/di/data_layer_injection.h"

namespace ulvi::di {

base::async::Task<void> DataLayerInjection::configureDataLayerInjection() {
  // No data-layer service exists yet; each registers itself here when it lands.
  co_return;
}

}  // namespace ulvi::di
