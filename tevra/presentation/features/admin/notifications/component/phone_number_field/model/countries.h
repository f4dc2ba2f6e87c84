#pragma once

// The countries of the international phone field: 243 rows in their list order (which decides the country a
// shared dial code selects), the twelve the picker offers, and the search over their names.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevra::admin::notifications {

struct Country {
  std::string name;  // the base name in English
  // The name in each of the 21 locales of kCountryNameLocales, in that order.
  std::vector<std::pair<std::string, std::string>> nameTranslations;
  std::string code;      // ISO 3166-1 alpha-2, upper case
  std::string dialCode;  // without "+"

  // The translation for a language code, else the base name.
  const std::string& localizedName(std::string_view languageCode) const;
  const std::string& fullCountryCode() const { return dialCode; }
  bool operator==(const Country& other) const { return code == other.code; }
};

inline constexpr std::string_view kCountryNameLocales[] = {"sk",      "se",    "pl", "no", "ja", "it",    "zh",
                                                           "nl",      "de",    "fr", "es", "en", "pt_BR", "sr-Cyrl",
                                                           "sr-Latn", "zh_TW", "tr", "ro", "ar", "fa",    "yue"};

// Every row, built once (names from ICU's locale data; the favourites' en/fr/nl/de as the forms show them).
const std::vector<Country>& countries();
// BE, CH, DE, DK, ES, FR, GB, IT, LU, NL, PT, RE.
const std::vector<Country>& favouriteCountries();
// The first row with that code, else null.
const Country* countryByCode(std::string_view code);
// The dial code of the first row with that code; "32" when no row has it.
std::string dialCodeOf(std::string_view code);
// The first row, in list order, whose "+" and dial code begin `text`; null when none does.
const Country* countryOfPrefix(std::string_view text);

// `text` with each accented Latin letter of the forms' table replaced by its plain letter.
std::string removeDiacritics(std::string_view text);
// Not empty and, without its "+" signs, an integer.
bool isNumeric(std::string_view text);
// The rows of `list` matching `search`, in list order: by dial code when the lower-cased, plain search is
// numeric or starts with "+", else by any of the names containing it.
std::vector<Country> stringSearch(const std::vector<Country>& list, std::string_view search);
// What the picker lists: the matches in `full` for a non-empty search, else `shown`; sorted by the name in
// `languageCode`, compared as plain text.
std::vector<Country> pickerCountries(const std::vector<Country>& full, const std::vector<Country>& shown,
                                     std::string_view search, std::string_view languageCode);

// A number as the field builds it.
struct PhoneNumber {
  std::string countryISOCode;  // "BE"
  std::string countryCode;     // "+32"
  std::string number;          // the national number as typed

  std::string completeNumber() const { return countryCode + number; }
  std::string toString() const;
  bool operator==(const PhoneNumber&) const = default;
};

}  // namespace tevra::admin::notifications
