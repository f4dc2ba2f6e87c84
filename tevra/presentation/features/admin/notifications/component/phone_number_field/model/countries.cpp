/*
 * Builds the table of countries with their dial codes and names, and answers lookups and searches
 * over it. The first call of countries() turns kRows into Country rows, with names from ICU except
 * where kFavourites fixes them; the favourites and the search names are derived from those rows,
 * each on its own first use. These tables live until the process ends and do not change once
 * built, so references and pointers into them stay valid. Row order matters, as the lookups return
 * the first match.
 */
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace tevra::admin::notifications {
namespace {

struct Row {
  const char* code;
  // Digits only and not empty: countryOfPrefix adds no check, and an empty code would match every
  // text that starts with "+".
  const char* dialCode;
};

// List order: alphabetical by English name, accents ignored, but for RE after RW, GS after SS and SZ after SJ.
constexpr Row kRows[] = {
    {"AF", "93"},   {"AX", "358"},  {"AL", "355"},  {"DZ", "213"},  {"AS", "1684"}, {"AD", "376"},  {"AO", "244"},
    {"AI", "1264"}, {"AQ", "672"},  {"AG", "1268"}, {"AR", "54"},   {"AM", "374"},  {"AW", "297"},  {"AU", "61"},
    {"AT", "43"},   {"AZ", "994"},  {"BS", "1242"}, {"BH", "973"},  {"BD", "880"},  {"BB", "1246"}, {"BY", "375"},
    {"BE", "32"},   {"BZ", "501"},  {"BJ", "229"},  {"BM", "1441"}, {"BT", "975"},  {"BO", "591"},  {"BA", "387"},
    {"BW", "267"},  {"BV", "47"},   {"BR", "55"},   {"IO", "246"},  {"BN", "673"},  {"BG", "359"},  {"BF", "226"},
    {"BI", "257"},  {"KH", "855"},  {"CM", "237"},  {"CA", "1"},    {"KY", "345"},  {"CF", "236"},  {"TD", "235"},
    {"CL", "56"},   {"CN", "86"},   {"CX", "61"},   {"CC", "61"},   {"CO", "57"},   {"KM", "269"},  {"CG", "242"},
    {"CD", "243"},  {"CK", "682"},  {"CR", "506"},  {"CI", "225"},  {"HR", "385"},  {"CU", "53"},   {"CY", "357"},
    {"CZ", "420"},  {"DK", "45"},   {"DJ", "253"},  {"DM", "1767"}, {"DO", "1"},    {"EC", "593"},  {"EG", "20"},
    {"SV", "503"},  {"GQ", "240"},  {"ER", "291"},  {"EE", "372"},  {"ET", "251"},  {"FK", "500"},  {"FO", "298"},
    {"FJ", "679"},  {"FI", "358"},  {"FR", "33"},   {"GF", "594"},  {"PF", "689"},  {"TF", "262"},  {"GA", "241"},
    {"GM", "220"},  {"GE", "995"},  {"DE", "49"},   {"GH", "233"},  {"GI", "350"},  {"GR", "30"},   {"GL", "299"},
    {"GD", "1473"}, {"GP", "590"},  {"GU", "1671"}, {"GT", "502"},  {"GG", "44"},   {"GN", "224"},  {"GW", "245"},
    {"GY", "592"},  {"HT", "509"},  {"HM", "672"},  {"VA", "379"},  {"HN", "504"},  {"HK", "852"},  {"HU", "36"},
    {"IS", "354"},  {"IN", "91"},   {"ID", "62"},   {"IR", "98"},   {"IQ", "964"},  {"IE", "353"},  {"IM", "44"},
    {"IL", "972"},  {"IT", "39"},   {"JM", "1876"}, {"JP", "81"},   {"JE", "44"},   {"JO", "962"},  {"KZ", "7"},
    {"KE", "254"},  {"KI", "686"},  {"KP", "850"},  {"KR", "82"},   {"KW", "965"},  {"KG", "996"},  {"LA", "856"},
    {"LV", "371"},  {"LB", "961"},  {"LS", "266"},  {"LR", "231"},  {"LY", "218"},  {"LI", "423"},  {"LT", "370"},
    {"LU", "352"},  {"MO", "853"},  {"MK", "389"},  {"MG", "261"},  {"MW", "265"},  {"MY", "60"},   {"MV", "960"},
    {"ML", "223"},  {"MT", "356"},  {"MH", "692"},  {"MQ", "596"},  {"MR", "222"},  {"MU", "230"},  {"YT", "262"},
    {"MX", "52"},   {"FM", "691"},  {"MD", "373"},  {"MC", "377"},  {"MN", "976"},  {"ME", "382"},  {"MS", "1664"},
    {"MA", "212"},  {"MZ", "258"},  {"MM", "95"},   {"NA", "264"},  {"NR", "674"},  {"NP", "977"},  {"NL", "31"},
    {"NC", "687"},  {"NZ", "64"},   {"NI", "505"},  {"NE", "227"},  {"NG", "234"},  {"NU", "683"},  {"NF", "672"},
    {"MP", "1670"}, {"NO", "47"},   {"OM", "968"},  {"PK", "92"},   {"PW", "680"},  {"PS", "970"},  {"PA", "507"},
    {"PG", "675"},  {"PY", "595"},  {"PE", "51"},   {"PH", "63"},   {"PN", "64"},   {"PL", "48"},   {"PT", "351"},
    {"PR", "1939"}, {"QA", "974"},  {"RO", "40"},   {"RU", "7"},    {"RW", "250"},  {"RE", "262"},  {"BL", "590"},
    {"SH", "290"},  {"KN", "1869"}, {"LC", "1758"}, {"MF", "590"},  {"PM", "508"},  {"VC", "1784"}, {"WS", "685"},
    {"SM", "378"},  {"ST", "239"},  {"SA", "966"},  {"SN", "221"},  {"RS", "381"},  {"SC", "248"},  {"SL", "232"},
    {"SG", "65"},   {"SK", "421"},  {"SI", "386"},  {"SB", "677"},  {"SO", "252"},  {"ZA", "27"},   {"SS", "211"},
    {"GS", "500"},  {"ES", "34"},   {"LK", "94"},   {"SD", "249"},  {"SR", "597"},  {"SJ", "47"},   {"SZ", "268"},
    {"SE", "46"},   {"CH", "41"},   {"SY", "963"},  {"TW", "886"},  {"TJ", "992"},  {"TZ", "255"},  {"TH", "66"},
    {"TL", "670"},  {"TG", "228"},  {"TK", "690"},  {"TO", "676"},  {"TT", "1868"}, {"TN", "216"},  {"TR", "90"},
    {"TM", "993"},  {"TC", "1649"}, {"TV", "688"},  {"UG", "256"},  {"UA", "380"},  {"AE", "971"},  {"GB", "44"},
    {"US", "1"},    {"UY", "598"},  {"UZ", "998"},  {"VU", "678"},  {"VE", "58"},   {"VN", "84"},   {"VG", "1284"},
    {"VI", "1340"}, {"WF", "681"},  {"YE", "967"},  {"ZM", "260"},  {"ZW", "263"},
};

struct FavouriteNames {
  const char* code;
  const char* base;
  const char* en;
  const char* fr;
  const char* nl;
  const char* de;
};

// Each code here must also be in kRows, because favouriteCountries() dereferences its lookup
// unchecked. The order is kept there too, and PhoneFieldModel::buttonCountryCode() falls back on
// the first entry, BE.
constexpr FavouriteNames kFavourites[] = {
    {"BE", "Belgium", "Belgium", "Belgique", "België", "Belgien"},
    {"CH", "Switzerland", "Switzerland", "Suisse", "Zwitserland", "Schweiz"},
    {"DE", "Germany", "Germany", "Allemagne", "Duitsland", "Deutschland"},
    {"DK", "Denmark", "Denmark", "Danemark", "Denemarken", "Dänemark"},
    {"ES", "Spain", "Spain", "Espagne", "Spanje", "Spanien"},
    {"FR", "France", "France", "France", "Frankrijk", "Frankreich"},
    {"GB", "United Kingdom", "United Kingdom", "Royaume-Uni", "Verenigd Koninkrijk", "Vereinigtes Königreich"},
    {"IT", "Italy", "Italy", "Italie", "Italië", "Italien"},
    {"LU", "Luxembourg", "Luxembourg", "Luxembourg", "Luxemburg", "Luxemburg"},
    {"NL", "Netherlands", "Netherlands", "Pays-Bas", "Nederland", "Niederlande"},
    {"PT", "Portugal", "Portugal", "Portugal", "Portugal", "Portugal"},
    {"RE", "Reunion", "Réunion", "La Réunion", "Réunion", "Réunion"},
};

// The favourites' names the forms fix, in the four locales they show; null for the others.
const char* favouriteName(const FavouriteNames& names, std::string_view locale) {
  if (locale == "en") return names.en;
  if (locale == "fr") return names.fr;
  if (locale == "nl") return names.nl;
  if (locale == "de") return names.de;
  // Null sends makeCountry to ICU, so BE is "België" from this table in "nl" but takes ICU's name
  // in "it".
  return nullptr;
}

std::string displayCountry(const char* code, std::string_view locale) {
  std::string id(locale);
  // The locale list mixes both separators; "sr-Cyrl" becomes "sr_Cyrl" here and "pt_BR" stays as
  // it is.
  std::replace(id.begin(), id.end(), '-', '_');
  icu::UnicodeString name;
  icu::Locale("", code).getDisplayCountry(icu::Locale(id.c_str()), name);
  std::string out;
  name.toUTF8String(out);
  // A country without a name shows its code, so no row ends up with an empty label.
  return out.empty() ? std::string(code) : out;
}

// Runs while the static in countries() is being initialised, so it must not call countries() or a
// lookup built on it: entering that initialisation again is undefined.
Country makeCountry(const Row& row) {
  Country country;
  country.code = row.code;
  country.dialCode = row.dialCode;
  const FavouriteNames* favourite = nullptr;
  for (const auto& f : kFavourites) {
    if (country.code == f.code) favourite = &f;
  }
  // The base name can differ from the "en" translation: RE has "Reunion" here and "Réunion" in the
  // list below.
  country.name = favourite ? favourite->base : displayCountry(row.code, "en");
  for (const std::string_view locale : kCountryNameLocales) {
    const char* fixed = favourite ? favouriteName(*favourite, locale) : nullptr;
    country.nameTranslations.emplace_back(std::string(locale),
                                          fixed ? std::string(fixed) : displayCountry(row.code, locale));
  }
  return country;
}

// The lower-cased plain form the search compares (ASCII lower case, as the accents go first).
std::string normalised(std::string_view text) {
  std::string lower;
  // Lower-casing covers all of Unicode and comes before the accents are removed: "BELGIË" becomes
  // "belgië", then "belgie". The root locale keeps the result independent of the user's language,
  // so "I" becomes "i" under Turkish settings too.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  return removeDiacritics(lower);
}

std::string withoutPlus(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Drops every "+", not just a leading one: "+32+4" becomes "324".
    if (c != '+') out += c;
  }
  return out;
}

// The names of a row in the form the search compares, computed once per row.
const std::vector<std::string>& searchNames(const Country& country) {
  static const auto* table = [] {
    auto* names = new std::map<std::string, std::vector<std::string>>;
    for (const auto& row : countries()) {
      // Keyed by code, so a Country copied into another list still finds its names.
      auto& list = (*names)[row.code];
      list.push_back(normalised(withoutPlus(row.name)));
      for (const auto& [locale, text] : row.nameTranslations) list.push_back(normalised(text));
    }
    return names;
  }();
  static const std::vector<std::string> none;
  const auto it = table->find(country.code);
  // A code outside the table gets the empty list, so such a row can be found by its dial code but
  // not by name.
  return it == table->end() ? none : it->second;
}

}  // namespace

const std::string& Country::localizedName(std::string_view languageCode) const {
  for (const auto& [locale, text] : nameTranslations) {
    // The match is exact: "pt" does not find "pt_BR" and falls back to the base name.
    if (locale == languageCode) return text;
  }
  return name;
}

const std::vector<Country>& countries() {
  // Built once for the process and never freed: the rows are handed out by reference.
  static const auto* list = [] {
    auto* rows = new std::vector<Country>;
    rows->reserve(std::size(kRows));
    // Keeps the order of kRows, on which countryOfPrefix depends.
    for (const auto& row : kRows) rows->push_back(makeCountry(row));
    return rows;
  }();
  return *list;
}

const std::vector<Country>& favouriteCountries() {
  static const auto* list = [] {
    auto* rows = new std::vector<Country>;
    // These are copies of the rows, so a pointer from countryByCode never points into this list.
    for (const auto& favourite : kFavourites) rows->push_back(*countryByCode(favourite.code));
    return rows;
  }();
  return *list;
}

const Country* countryByCode(std::string_view code) {
  for (const auto& country : countries()) {
    // Case counts: the codes are stored in upper case, so "be" finds nothing.
    if (country.code == code) return &country;
  }
  return nullptr;
}

std::string dialCodeOf(std::string_view code) {
  const Country* country = countryByCode(code);
  // The fallback is the dial code of BE, so a caller that puts "+" in front always gets a usable
  // prefix. PhoneFieldModel::read builds "+32470" from "470" when its selected code is unknown.
  return country ? country->dialCode : std::string("32");
}

const Country* countryOfPrefix(std::string_view text) {
  if (text.empty() || text.front() != '+') return nullptr;
  for (const auto& country : countries()) {
    // The first row wins, not the longest dial code. "+1242" gives BS, which is listed ahead of CA
    // with its "1", while a number that matches only "1" gives CA rather than US. Moving rows in
    // kRows therefore changes which country a number selects.
    if (text.substr(1).starts_with(country.dialCode)) return &country;
  }
  return nullptr;
}

std::string removeDiacritics(std::string_view text) {
  static constexpr std::string_view kAccented = "ÀÁÂÃÄÅàáâãäåÒÓÔÕÕÖØòóôõöøÈÉÊËèéêëðÇçÐÌÍÎÏìíîïÙÚÛÜùúûüÑñŠšŸÿýŽž";
  static constexpr std::string_view kPlain = "AAAAAAaaaaaaOOOOOOOooooooEEEEeeeeeCcDIIIIiiiiUUUUuuuuNnSsYyyZz";
  // Every accented letter of the table is two bytes in UTF-8.
  static_assert(kAccented.size() == 2 * kPlain.size());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The mask picks out the lead byte of a two-byte UTF-8 sequence; the length test keeps a
    // cut-off last byte from being read as a pair.
    if (i + 1 < text.size() && (static_cast<unsigned char>(text[i]) & 0xE0) == 0xC0) {
      const std::string_view letter = text.substr(i, 2);
      bool replaced = false;
      for (std::size_t k = 0; k < kPlain.size(); ++k) {
        if (kAccented.substr(2 * k, 2) == letter) {
          out += kPlain[k];
          replaced = true;
          break;
        }
      }
      if (replaced) {
        // Steps over the second byte of the replaced letter; the loop itself steps over the first.
        ++i;
        continue;
      }
    }
    // A two-byte letter outside the table is copied in two rounds, since its second byte is no
    // lead byte. An accent written as a separate combining mark is kept this way too.
    out += text[i];
  }
  return out;
}

bool isNumeric(std::string_view text) {
  if (text.empty()) return false;
  const std::string digits = withoutPlus(text);
  // Catches a text made of "+" signs alone, which is why stringSearch tests for a leading "+" as
  // well.
  if (digits.empty()) return false;
  const char* first = digits.data();
  const char* last = first + digits.size();
  if (*first == '-') ++first;  // an integer may carry its sign
  if (first == last) return false;
  return std::all_of(first, last, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::vector<Country> stringSearch(const std::vector<Country>& list, std::string_view search) {
  const std::string needle = normalised(search);
  std::vector<Country> found;
  // Digits are matched against dial codes, so "+32" and "32" find the same rows.
  if (isNumeric(needle) || needle.starts_with('+')) {
    const std::string digits = withoutPlus(needle);
    for (const auto& country : list) {
      // The digits may stand anywhere in the dial code: "32" finds BE and also SL with "232". A
      // lone "+" leaves no digits, and the empty text is found in every row.
      if (country.dialCode.find(digits) != std::string::npos) found.push_back(country);
    }
    return found;
  }
  for (const auto& country : list) {
    const auto& names = searchNames(country);
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& name) { return name.find(needle) != std::string::npos; })) {
      found.push_back(country);
    }
  }
  return found;
}

std::vector<Country> pickerCountries(const std::vector<Country>& full, const std::vector<Country>& shown,
                                     std::string_view search, std::string_view languageCode) {
  // A search looks through `full` alone, so typing can bring up countries that are not in `shown`.
  std::vector<Country> list = search.empty() ? shown : stringSearch(full, search);
  std::stable_sort(list.begin(), list.end(), [&](const Country& a, const Country& b) {
    // Strings compare byte by byte in UTF-8, so a name starting with "Ö" comes after those
    // starting with "Z". Rows with equal names keep their earlier order, as the sort is stable.
    return a.localizedName(languageCode) < b.localizedName(languageCode);
  });
  return list;
}

std::string PhoneNumber::toString() const {
  return "PhoneNumber(countryISOCode: " + countryISOCode + ", countryCode: " + countryCode + ", number: " + number +
         ")";
}

}  // namespace tevra::admin::notifications
