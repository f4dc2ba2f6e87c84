#include "ulvi_common/di/startup_services_injection.h"

#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::di {

base::async::Task<void> StartupServicesInjection::initializeApiClients() {
  // The API service registers its clients here once it exists.
  co_return;
}

void StartupServicesInjection::registerStartupServices() {
  // Each service is added with ServiceLocator::registerLazySingletonIfAbsent as it lands, so that a
  // registration made earlier (tests, a kiosk variant) stays in place.
}

}  // namespace ulvi::di
