// The one place that knows every layer: kept apart from the locator itself so that any layer can use the
// locator without depending on all the others.
#include "ulvi_common/di/data_layer_injection.h"
#include "ulvi_common/di/domain_layer_injection.h"
#include "ulvi_common/di/global_presentation_layer_injection.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/di/startup_services_injection.h"

namespace ulvi::di {

base::async::Task<void> ServiceLocator::configureDependencies() {
  co_await DataLayerInjection::configureDataLayerInjection();
  co_await DomainLayerInjection::configureDomainLayerInjection();
  co_await GlobalPresentationLayerInjection::configurePresentationLayerInjection();
  co_await StartupServicesInjection::initializeApiClients();
  StartupServicesInjection::registerStartupServices();
}

}  // namespace ulvi::di
