// The one place that knows every layer: kept apart from the locator itself so that any layer can use the
// locator without depending on all the others.
#include "ulvi_common/di/data_layer_injection.h"
#include "ulvi_common/di/dependency_options.h"
#include "ulvi_common/di/domain_layer_injection.h"
#include "ulvi_common/di/global_presentation_layer_injection.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/di/startup_services_injection.h"

namespace ulvi::di {

base::async::Task<void> configureDependencies(ServiceLocator& locator, DependencyOptions options) {
  co_await DataLayerInjection::configureDataLayerInjection(locator);
  co_await DomainLayerInjection::configureDomainLayerInjection(locator);
  co_await GlobalPresentationLayerInjection::configurePresentationLayerInjection(locator, options);
  co_await StartupServicesInjection::initializeApiClients(locator);
  StartupServicesInjection::registerStartupServices(locator);
}

base::async::Task<void> ServiceLocator::configureDependencies() {
  // Named: g++ 12 mishandles a default-argument temporary passed into a coroutine.
  DependencyOptions options;
  auto task = di::configureDependencies(current(), std::move(options));
  co_await task;
}

}  // namespace ulvi::di
