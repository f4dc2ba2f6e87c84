#include "ulvi_common/di/domain_layer_injection.h"

#include <memory>

#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/di/language_and_theme_registration.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/user_access_rights_service.h"

namespace ulvi::di {

base::async::Task<void> DomainLayerInjection::configureDomainLayerInjection() {
  auto& locator = ServiceLocator::current();
  // The organization records filter their roomsets through this rule.
  locator.registerLazySingletonIfAbsent<UserAccessRightsServiceInterface>(
      [] { return std::make_shared<UserAccessRightsServiceImpl>(); });
  registerLanguageAndThemeStores(locator);
  // The use-case module registers here once the use cases exist.
  co_return;
}

}  // namespace ulvi::di
