#include "ulvi_common/core/localization/localization_extension.h"

#include "ulvi_common/core/localization/common_app_localizations.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

std::string currentLocale() {
  try {
    auto& locator = di::ServiceLocator::current();
    if (locator.isRegistered<LanguageStore>()) {
      if (auto store = locator.get<LanguageStore>()) return store->locale();
    }
  } catch (...) {
    // No store, or its locale cannot be read: English.
  }
  return "en";
}

std::string tr(std::string_view key, SourceLocation caller) {
  return KarvoLocalizationService::instance().get(key, currentLocale(), caller);
}

std::string roomCount(int count) { return CommonAppLocalizations::of(currentLocale())->roomCount(count); }
std::string roomsetCount(int count) { return CommonAppLocalizations::of(currentLocale())->roomsetCount(count); }
std::string alertTypeCount(int count) { return CommonAppLocalizations::of(currentLocale())->alertTypeCount(count); }

}  // namespace ulvi
