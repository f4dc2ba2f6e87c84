#include "ulvi_common/di/domain_layer_injection.h"

namespace ulvi::di {

base::async::Task<void> DomainLayerInjection::configureDomainLayerInjection() {
  // The use-case module registers here once the use cases exist.
  co_return;
}

}  // namespace ulvi::di
