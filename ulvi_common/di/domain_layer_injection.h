#pragma once

#include "base/async/task.h"
#include "ulvi_common/di/dependency_options.h"

namespace ulvi::di {

// Registers every use case, and the services use cases need, as lazy singletons: nothing is created here.
// Each registration is skipped when its type is registered already.
class DomainLayerInjection {
 public:
  static base::async::Task<void> configureDomainLayerInjection(ServiceLocator& locator);
};

}  // namespace ulvi::di
