#pragma once

#include "base/async/task.h"
#include "ulvi_common/di/dependency_options.h"

namespace ulvi::di {

// Registers the data layer's services (network metrics, preferences, repositories) in the current
// service locator as they come to exist.
class DataLayerInjection {
 public:
  static base::async::Task<void> configureDataLayerInjection(ServiceLocator& locator);
};

}  // namespace ulvi::di
