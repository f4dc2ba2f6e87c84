/*
 * Turns one language's JSON file into a flat map of strings and answers key and count lookups from
 * it. load() derives the file name from the locale, reads through the reader given at construction
 * and replaces the map only once the whole document is converted. The count methods each hand
 * their set of keys to countText, which picks the plural form. When the delegate holds nothing for
 * a locale, of() returns a fallback that builds its English texts without using the map.
 */
#include "ulvi_common/core/localization/common_app_localizations.h"

#include <stdexcept>

#include "base/i18n/plural.h"
#include "base/json/json.h"
#include "ulvi_common/core/localization/app_localizations_delegate.h"
#include "ulvi_common/core/localization/translation_folder.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty pattern matches at every position and the
// loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::string withCount(std::string text, int count) {
  replaceAll(text, "{count}", std::to_string(count));
  return text;
}

std::string describe(const SourceLocation& caller) {
  return std::string(caller.function_name()) + " (" + Logger::relativeSourcePath(caller.file_name()) + ":" +
         std::to_string(caller.line()) + ")";
}

}  // namespace

CommonAppLocalizations::CommonAppLocalizations(std::string locale, std::filesystem::path sharedLangDir,
                                               AssetReader reader)
    : locale_(std::move(locale)), sharedLangDir_(std::move(sharedLangDir)), reader_(std::move(reader)) {}

// Leaves the reader empty, so load() cannot be used on an object built this way: calling an empty
// std::function throws.
CommonAppLocalizations::CommonAppLocalizations(std::string locale) : locale_(std::move(locale)) {}

std::string CommonAppLocalizations::languageCodeOf(std::string_view locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole text, so "fr" stays
  // "fr".
  return std::string(locale.substr(0, locale.find_first_of("_-")));
}

std::shared_ptr<const CommonAppLocalizations> CommonAppLocalizations::of(std::string_view locale,
                                                                         SourceLocation caller) {
  if (auto held = AppLocalizationsDelegate::instance().resourceFor(locale)) return held;
  smartPrint("⚠️ ATTENTION: CommonAppLocalizations.of() retourne null!");
  smartPrint("⚠️ Cela peut indiquer que les localisations ne sont pas encore chargées.");
  smartPrint("⚠️ Contexte: locale " + std::string(locale));
  smartPrint("⚠️ Stack trace: " + describe(caller));
  return std::make_shared<FallbackLocalizations>();
}

base::async::Task<bool> CommonAppLocalizations::load() {
  const std::string language = languageCodeOf(locale_);
  // The code becomes a file name.
  if (language.size() != 2 || !isTranslationLocaleCode(language)) {
    throw std::invalid_argument("no shared translations for locale \"" + locale_ + "\"");
  }
  const auto path = sharedLangDir_ / (language + ".json");
  auto text = co_await reader_(path);
  if (!text) throw std::runtime_error("cannot read " + path.string());
  const auto doc = base::json::parseJsonLenient(*text);
  if (!doc.is_object()) throw std::runtime_error(path.string() + " is not a JSON object");
  std::unordered_map<std::string, std::string> strings;
  for (const auto& [key, value] : doc.items()) {
    // A member that is not a string is kept as its JSON text: the number 5 becomes "5".
    std::string s = value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
    // Both patterns are two characters, a backslash and what follows it, still present after
    // parsing; a real tab character in the text passes unchanged.
    replaceAll(s, "\\'", "'");
    replaceAll(s, "\\t", " ");
    strings[key] = std::move(s);
  }
  // Assigned last, so a load that throws leaves the strings held before it untouched.
  localizedStrings_ = std::move(strings);
  co_return true;
}

std::string CommonAppLocalizations::translate(std::string_view key) const {
  auto it = localizedStrings_.find(std::string(key));
  return it == localizedStrings_.end() ? std::string(key) : it->second;
}

std::string CommonAppLocalizations::countText(int count, const CountKeys& keys) const {
  const std::string category = base::i18n::pluralCategory(locale_, count);
  // Gives a pointer so that a missing key differs from a key whose text is empty; the empty text
  // is used as it is.
  auto text = [&](std::string_view key) -> const std::string* {
    auto it = localizedStrings_.find(std::string(key));
    return it == localizedStrings_.end() ? nullptr : &it->second;
  };
  const std::string* found = nullptr;
  if (category == "one") {
    found = text(keys.one);
  } else if (category != "other") {
    // Swaps the ending of the "other" key for the category: "room_count_other" has 16 characters,
    // less 5 leaves "room_count_", and "few" makes "room_count_few". Each `other` key must
    // therefore end in "other".
    const auto other = keys.other;
    found = text(std::string(other.substr(0, other.size() - std::string_view("other").size())) + category);
  }
  // Reached without a text for the category "other" itself and for any category the table has no
  // key for.
  if (!found) found = text(keys.other);
  if (found) return withCount(*found, count);
  return std::to_string(count) + " " + std::string(keys.noun);
}

std::string CommonAppLocalizations::roomCount(int count) const { return countText(count, kRoomCount); }
std::string CommonAppLocalizations::roomsetCount(int count) const { return countText(count, kRoomsetCount); }
std::string CommonAppLocalizations::alertTypeCount(int count) const { return countText(count, kAlertTypeCount); }
std::string CommonAppLocalizations::minutesCount(int count) const { return countText(count, kMinutesCount); }

// ---- the fallback ----

std::string FallbackLocalizations::translate(std::string_view key) const {
  smartPrint("⚠️ FALLBACK: Clé de traduction non trouvée: \"" + std::string(key) + "\"");
  return "[" + std::string(key) + "]";
}

// Only exactly 1 takes the singular, so 0 gives "0 rooms".
std::string FallbackLocalizations::roomCount(int count) const {
  smartPrint("⚠️ FALLBACK: roomCount(" + std::to_string(count) + ") appelé");
  return count == 1 ? "1 room" : std::to_string(count) + " rooms";
}

std::string FallbackLocalizations::roomsetCount(int count) const {
  smartPrint("⚠️ FALLBACK: roomsetCount(" + std::to_string(count) + ") appelé");
  return count == 1 ? "1 care unit" : std::to_string(count) + " care units";
}

std::string FallbackLocalizations::alertTypeCount(int count) const {
  smartPrint("⚠️ FALLBACK: alertTypeCount(" + std::to_string(count) + ") appelé");
  return count == 1 ? "1 alert" : std::to_string(count) + " alerts";
}

std::string FallbackLocalizations::minutesCount(int count) const {
  smartPrint("⚠️ FALLBACK: minutesCount(" + std::to_string(count) + ") appelé");
  return std::to_string(count) + " minutes";
}

}  // namespace ulvi
