#pragma once

#include <memory>

namespace ulvi {
class KeyValueSecretStore;
}

namespace ulvi::di {

class ServiceLocator;

// Registers, unless already registered, the settings repository over the registered SharedPreferenceHelper,
// the language store (one instance, also under LanguageStoreInterface, so translations and the session read
// the same locale) and the theme store. The language store starts choosing the language when first looked up,
// keeping the user's choice in `storage` (default: the process's secure storage).
void registerLanguageAndThemeStores(ServiceLocator& locator, std::shared_ptr<KeyValueSecretStore> storage = nullptr);

}  // namespace ulvi::di
