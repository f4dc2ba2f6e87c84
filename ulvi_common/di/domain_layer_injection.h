#pragma once

#include "base/async/task.h"

namespace ulvi::di {

// Registers the use cases and their services in the current service locator.
class DomainLayerInjection {
 public:
  static base::async::Task<void> configureDomainLayerInjection();
};

}  // namespace ulvi::di
