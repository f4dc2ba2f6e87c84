#pragma once

#include "base/async/task.h"

namespace ulvi::di {

// Registers the global stores and services of the application (preferences, error, popup and form
// stores, token and user stores, fleet and alert stores, the API service and the syncer registry).
// Needs the running edition: fails with NullValueError while none is known.
class GlobalPresentationLayerInjection {
 public:
  static base::async::Task<void> configurePresentationLayerInjection();
};

}  // namespace ulvi::di
