#pragma once

namespace ulvi::di {

class ServiceLocator;

// Registers, unless already registered, the settings repository over the registered SharedPreferenceHelper,
// the language store (one instance, also under LanguageStoreInterface, so translations and the session read
// the same locale) and the theme store. The language store starts choosing the language when first looked up.
void registerLanguageAndThemeStores(ServiceLocator& locator);

}  // namespace ulvi::di
