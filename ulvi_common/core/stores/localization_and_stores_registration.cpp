/*
 * Tells the locator how to build the stores; the factories run later, when a store is requested,
 * not during registration.
 */
#include "ulvi_common/core/stores/localization_and_stores_registration.h"

#include <memory>

#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/form_error_store.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

void registerLocalizationAndStores(di::ServiceLocator& locator) {
  locator.registerFactory<FormErrorStore>([] { return std::make_shared<FormErrorStore>(); });
  // Captures the locator by reference, so it must outlive this factory. The form gets its own
  // FormErrorStore; reach it through errorStore(), since another get<FormErrorStore>() makes a
  // different one.
  locator.registerFactory<FormStore>([&locator] { return std::make_shared<FormStore>(locator.get<FormErrorStore>()); });
  locator.registerFactory<PopupStore>([] { return std::make_shared<PopupStore>(); });
  locator.registerLazySingleton<ErrorStore>([] { return std::make_shared<ErrorStore>(); });
  if (!locator.isRegistered<KarvoLocalizationService>()) {
    locator.registerSingleton<KarvoLocalizationService>(KarvoLocalizationService::instance());
  }
}

}  // namespace ulvi
