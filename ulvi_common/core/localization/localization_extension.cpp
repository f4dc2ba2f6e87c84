#include "ulvi_common/core/localization/localization_extension.h"

#include "base/i18n/plural.h"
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

namespace {

// The count text of the interface language's table, by the language's plural rule (ICU): the table is loaded
// with the language, and read inside a reaction it re-runs when a switch of language lands. Without a text
// there (a table still loading, or none, as in tests), the shared localizations held for the language answer.
std::string countText(int count, const CommonAppLocalizations::CountKeys& keys,
                      std::string (CommonAppLocalizations::*held)(int) const) {
  const std::string locale = currentLocale();
  const std::string_view key = base::i18n::pluralCategory(locale, count) == "one" ? keys.one : keys.other;
  std::string text = KarvoLocalizationService::instance().get(key, locale, std::nullopt);
  if (text.empty() || text == key) return (*CommonAppLocalizations::of(locale).*held)(count);
  for (auto at = text.find("{count}"); at != std::string::npos; at = text.find("{count}", at))
    text.replace(at, 7, std::to_string(count));
  return text;
}

}  // namespace

std::string roomCount(int count) {
  return countText(count, CommonAppLocalizations::kRoomCount, &CommonAppLocalizations::roomCount);
}
std::string roomsetCount(int count) {
  return countText(count, CommonAppLocalizations::kRoomsetCount, &CommonAppLocalizations::roomsetCount);
}
std::string alertTypeCount(int count) {
  return countText(count, CommonAppLocalizations::kAlertTypeCount, &CommonAppLocalizations::alertTypeCount);
}
std::string minutesCount(int count) {
  return countText(count, CommonAppLocalizations::kMinutesCount, &CommonAppLocalizations::minutesCount);
}

}  // namespace ulvi
