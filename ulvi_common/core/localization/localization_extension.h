#pragma once

// What screens call to show texts. Every text a user reads is a translation key.

#include <string>
#include <string_view>

#include "ulvi_common/utils/source_location.h"

namespace ulvi {

// Marks a literal as a translation key: key constants are wrapped in it so that the check of the
// translation tables finds them.
constexpr std::string_view trKey(std::string_view key) { return key; }

// The interface language of the LanguageStore in the service locator; "en" when there is none or its
// locale cannot be read. Read inside a reaction, it makes the reaction depend on the language.
std::string currentLocale();

// The key's text in the current interface language (KarvoLocalizationService::get with
// currentLocale()); a missing key is recorded at the caller's location. ulvi::translate gives the
// same texts once KarvoLocalizationService::initialize has run.
std::string tr(std::string_view key, SourceLocation caller = SourceLocation::current());

// Count texts of the current language by its plural rule, from its translation table (tracked: a reaction
// re-runs when a switch of language lands), else from the shared localizations (CommonAppLocalizations::of).
std::string roomCount(int count);
std::string roomsetCount(int count);
std::string alertTypeCount(int count);
std::string minutesCount(int count);

}  // namespace ulvi
