#include "ulvi_common/di/startup_services_injection.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/sse/event_bus_registration.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"
#include "ulvi_common/services/login/login_services_registration.h"
#include "ulvi_common/services/version/version_check_registration.h"

namespace ulvi::di {

base::async::Task<void> StartupServicesInjection::initializeApiClients(ServiceLocator& locator) {
  auto api = locator.get<api::KarvoApiService>();
  co_await api->initialize();
}

void StartupServicesInjection::registerStartupServices(ServiceLocator& locator) {
  // Each one only where nothing is registered yet, so that a registration made earlier stays in place.
  registerVersionCheckService(locator);
  registerKioskRoomsetConfigService(locator);
  // The smart-card monitor and the badge login, with the activity manager the session reports to.
  registerLoginServices(locator);
  sse::registerEventBuses(locator);
}

}  // namespace ulvi::di
