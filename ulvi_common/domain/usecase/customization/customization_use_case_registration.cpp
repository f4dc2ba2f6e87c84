#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"

namespace ulvi::usecase {
namespace {

template <class UseCase>
void registerOver(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<UseCase>(
      [&locator] { return std::make_shared<UseCase>(locator.get<CustomizationServers>()); });
}

}  // namespace

void registerCustomizationUseCases(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<CustomizationServers>([&locator]() -> std::shared_ptr<CustomizationServers> {
    return std::make_shared<KarvoCustomizationServers>(locator.get<api::KarvoApiService>(), locator.get<TokenStore>());
  });
  registerOver<GetCustomizationsUseCase>(locator);
  registerOver<CreateCustomizationUseCase>(locator);
  registerOver<UpdateCustomizationUseCase>(locator);
  registerOver<DeleteCustomizationUseCase>(locator);
  registerOver<InstallCustomizationUseCase>(locator);
  registerOver<GetCustomizationStatusUseCase>(locator);
}

}  // namespace ulvi::usecase
