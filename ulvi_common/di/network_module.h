#pragma once

#include "base/async/task.h"
#include "ulvi_common/di/dependency_options.h"

namespace ulvi::di {

// The data layer's network registrations in the current service locator. The service clients are not
// registered here: KarvoApiService registers each under its base URL.
class NetworkModule {
 public:
  static base::async::Task<void> configureNetworkModuleInjection(ServiceLocator& locator);
};

}  // namespace ulvi::di
