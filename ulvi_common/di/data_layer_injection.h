#pragma once

#include "base/async/task.h"

namespace ulvi::di {

// Registers the data layer's services (network metrics, preferences, repositories) in the current
// service locator as they come to exist.
class DataLayerInjection {
 public:
  static base::async::Task<void> configureDataLayerInjection();
};

}  // namespace ulvi::di
