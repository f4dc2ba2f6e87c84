#include "ulvi_common/services/version/version_check_registration.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/version/version_check_service.h"
#include "ulvi_common/services/version/version_dialog_interface.h"

namespace ulvi {

void registerVersionCheckService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<VersionCheckService>([&locator] {
    VersionCheckService::Services services;
    services.apiService = locator.tryGet<api::KarvoApiService>();
    services.dialogs = [&locator] { return locator.tryGet<VersionDialogInterface>(); };
    return std::make_shared<VersionCheckService>(std::move(services));
  });
}

}  // namespace ulvi
