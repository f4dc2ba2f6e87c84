#pragma once

// The administration screens' stores, put into the service locator once at start-up, each as a lazy
// singleton: built at its first lookup, then the same instance for the rest of the process. A store already
// registered is left as it is, so a second run registers nothing twice.

#include "base/async/task.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin {

class StoreModule {
 public:
  static base::async::Task<void> configureStoreModuleInjection(ulvi::di::ServiceLocator& locator);
};

}  // namespace tevra::admin
