#pragma once

#include "base/async/task.h"
#include "ulvi_common/di/dependency_options.h"

namespace ulvi::di {

// The last two steps of start-up registration: building the API clients, then the lazy services that
// start-up needs.
class StartupServicesInjection {
 public:
  // Looks up the API service and builds one client per enabled server base URL.
  static base::async::Task<void> initializeApiClients(ServiceLocator& locator);
  // Registers, each only when its type is not registered yet and in this order, the version check,
  // kiosk roomset configuration, smart-card, badge login, relay-session bus and onboarding-project bus
  // services as lazy singletons.
  static void registerStartupServices(ServiceLocator& locator);
};

}  // namespace ulvi::di
