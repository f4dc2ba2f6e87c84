#pragma once

#include "base/async/task.h"
#include "ulvi_common/di/dependency_options.h"

namespace ulvi::di {

// Registers the global stores and services of the application (preferences, error, popup and form
// stores, token and user stores, fleet and alert stores, the API service and the syncer registry).
// Needs the running edition: fails with NullValueError while none is known, before registering anything.
// Kiosk-only services are registered only when options.isLinuxKiosk says so. Fails with ServiceLocatorError
// when a use case the user store needs is not registered (the domain layer runs first).
class GlobalPresentationLayerInjection {
 public:
  static base::async::Task<void> configurePresentationLayerInjection(ServiceLocator& locator,
                                                                     const DependencyOptions& options);
};

}  // namespace ulvi::di
