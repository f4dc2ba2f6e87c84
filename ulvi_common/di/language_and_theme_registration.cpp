/*
 * Wires settings, language and theme into the locator as lazy singletons, so the calls here build
 * nothing and their order does not matter. Each creator looks up what it needs when it first runs,
 * so SharedPreferenceHelper may be registered later, as long as it is there by that first lookup.
 * The creators keep a reference to the locator, which must outlive them.
 */
#include "ulvi_common/di/language_and_theme_registration.h"

#include <memory>

#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/theme_store.h"
#include "ulvi_common/data/repository/setting_repository_impl.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/language/language_manager_service.h"

namespace ulvi::di {

void registerLanguageAndThemeStores(ServiceLocator& locator, std::shared_ptr<KeyValueSecretStore> storage) {
  locator.registerLazySingletonIfAbsent<SettingRepository>([&locator]() -> std::shared_ptr<SettingRepository> {
    return std::make_shared<SettingRepositoryImpl>(locator.get<SharedPreferenceHelper>());
  });
  locator.registerLazySingletonIfAbsent<LanguageStore>([&locator, storage] {
    LanguageStore::Services services;
    services.settings = locator.get<SettingRepository>();
    // With a null storage, services.manager stays unset.
    if (storage) {
      LanguageManagerService::Options manager;
      manager.storage = storage;
      services.manager = std::make_shared<LanguageManagerService>(std::move(manager));
    }
    // ErrorStore is looked up for each message, so it may be registered after this store; while it
    // is absent, messages are dropped.
    services.showError = [&locator](std::string message) {
      if (auto errors = locator.tryGet<ErrorStore>()) errors->setErrorMessage(std::move(message));
    };
    return std::make_shared<LanguageStore>(std::move(services));
  });
  locator.registerLazySingletonIfAbsent<LanguageStoreInterface>(
      [&locator]() -> std::shared_ptr<LanguageStoreInterface> { return locator.get<LanguageStore>(); });
  locator.registerLazySingletonIfAbsent<ThemeStore>([&locator] {
    auto settings = locator.get<SettingRepository>();
    return std::make_shared<ThemeStore>([settings] { return settings->isDarkMode(); });
  });
}

}  // namespace ulvi::di
