#include "ulvi_common/api/api_service_injection.h"

#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::api {

void registerApiService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<ApiClientFactory>(
      [&locator] { return std::make_shared<ApiClientFactory>(locator.get<TokenStore>()); });
  locator.registerLazySingletonIfAbsent<KarvoApiService>(
      [&locator] { return std::make_shared<KarvoApiService>(locator.get<ApiClientFactory>()); });
}

}  // namespace ulvi::api
