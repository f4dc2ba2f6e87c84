#pragma once

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

// Registers the shared stores and the translation service in `locator`: FormErrorStore, FormStore
// (each with a new FormErrorStore) and PopupStore as factories, ErrorStore as a lazy singleton, the
// process-wide KarvoLocalizationService.
// Registering twice is an error of the locator.
void registerLocalizationAndStores(di::ServiceLocator& locator);

}  // namespace ulvi
