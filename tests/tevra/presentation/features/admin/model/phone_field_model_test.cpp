/*
 * Checks the country table and the phone field built on it: how a number is matched to a country,
 * how the picker searches and sorts, and how typed text becomes an E.164 number with a verdict.
 * The model is driven without a view, through its constructor, onUserEdited, onCountryPicked and
 * onInputsChanged. What it tells its owner is gathered by a recorder passed in as callbacks, so a
 * test can compare those reports with the model's own getters.
 */
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/phone_field_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/notifications/component/phone_number_field/model/countries.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

namespace tevra::admin::notifications {
namespace {

// Reduces rows to their codes in the order given, so one comparison covers both which countries
// came back and how they are sorted.
std::vector<std::string> codes(const std::vector<Country>& list) {
  std::vector<std::string> out;
  for (const auto& country : list) out.push_back(country.code);
  return out;
}

TEST(Countries, TheListAndItsSharedDialCodes) {
  ASSERT_EQ(countries().size(), 243u);
  EXPECT_EQ(countries().front().code, "AF");
  EXPECT_EQ(countries().back().code, "ZW");
  struct Case {
    std::string number, code;
  };
  // The first row in list order wins a shared prefix.
  for (const Case& c : std::vector<Case>{{"+32470123456", "BE"},
                                         {"+447700900123", "GG"},
                                         {"+79161234567", "KZ"},
                                         {"+358401234567", "AX"},
                                         {"+16845551234", "AS"},
                                         {"+12025550123", "CA"},
                                         {"+262692123456", "TF"}}) {
    // +16845551234 gives AS because its row comes before the CA row, whose shorter +1 would match
    // the number as well.
    const Country* country = countryOfPrefix(c.number);
    ASSERT_NE(country, nullptr) << c.number;
    EXPECT_EQ(country->code, c.code) << c.number;
  }
  // A number without its leading plus matches no country, whereas an unknown country code still
  // gets a dial code, 32.
  EXPECT_EQ(countryOfPrefix("0470123456"), nullptr);
  EXPECT_EQ(dialCodeOf("XX"), "32");
  // A language without a translation falls back to the English name, as "xx" shows.
  EXPECT_EQ(countryByCode("CH")->localizedName("de"), "Schweiz");
  EXPECT_EQ(countryByCode("CH")->localizedName("xx"), "Switzerland");
  EXPECT_EQ(countryByCode("RE")->localizedName("en"), "Réunion");
  EXPECT_EQ((PhoneNumber{"BE", "+32", "470"}).toString(),
            "PhoneNumber(countryISOCode: BE, countryCode: +32, number: 470)");
}

TEST(Countries, SearchAndPickerOrder) {
  const auto& favourites = favouriteCountries();
  struct Case {
    std::string search;
    std::vector<std::string> expected;  // in list order
  };
  // Text matches names whatever the case or accents, and in other languages too: schweiz finds CH.
  // Digits match dial codes, with or without a plus: 3 finds 32, 34, 33, 39, 352, 31 and 351, in
  // that row order, and 33 leaves only FR.
  const std::vector<Case> cases = {
      {"bel", {"BE"}}, {"BEL", {"BE"}},     {"réu", {"RE"}},
      {"reu", {"RE"}}, {"schweiz", {"CH"}}, {"3", {"BE", "ES", "FR", "IT", "LU", "NL", "PT"}},
      {"33", {"FR"}},  {"+33", {"FR"}},     {"atlantis", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codes(stringSearch(favourites, c.search)), c.expected) << c.search;

  // Sorted by the English name whatever the list's order.
  EXPECT_EQ(codes(pickerCountries(favourites, favourites, "", "en")),
            (std::vector<std::string>{"BE", "DK", "FR", "DE", "IT", "LU", "NL", "PT", "RE", "ES", "CH", "GB"}));
  // The name order holds for a filtered list too: ES came second in list order above and comes
  // last here, as Spain.
  EXPECT_EQ(codes(pickerCountries(favourites, favourites, "3", "en")),
            (std::vector<std::string>{"BE", "FR", "IT", "LU", "NL", "PT", "ES"}));

  // Characters are replaced one by one and not all accented letters are covered: ž becomes z,
  // while Ż passes through unchanged.
  EXPECT_EQ(removeDiacritics("Réunion Ðð Żž"), "Reunion De Żz");
  EXPECT_TRUE(isNumeric("+33"));
  // At least one digit is required, so neither the empty string nor a lone plus counts.
  EXPECT_FALSE(isNumeric(""));
  EXPECT_FALSE(isNumeric("+"));
  EXPECT_FALSE(isNumeric("3a"));
}

// Keeps the model's reports in the order they arrive, so a test can check how often something was
// reported as well as the last value.
struct Reports {
  std::vector<std::string> countries, numbers;
  std::vector<bool> validity;
  // The callbacks hold a pointer to this object, so it must outlive the model and stay where it is
  // while the model can still report.
  PhoneFieldCallbacks callbacks() {
    return {[this](const std::string& c) { countries.push_back(c); },
            [this](const std::string& n) { numbers.push_back(n); }, [this](bool v) { validity.push_back(v); }};
  }
};

TEST(PhoneFieldModel, ParsesTheStoredNumber) {
  Reports r;
  PhoneFieldModel be("BE", "+32470123456", r.callbacks());
  EXPECT_EQ(be.selectedCountryCode(), "BE");
  EXPECT_EQ(be.text(), "470123456");
  EXPECT_TRUE(be.isValid());
  EXPECT_EQ(be.dialledNumber(), "+32 470 12 34 56");
  // Building the model already reports the number and the verdict, once each, before anything is
  // typed.
  EXPECT_EQ(r.numbers, std::vector<std::string>{"+32470123456"});
  EXPECT_EQ(r.validity, std::vector<bool>{true});

  // +1 without a four-digit dial code parses as Canada; the owner's country (same dial code) stays.
  PhoneFieldModel us("US", "+12025550123", {});
  EXPECT_EQ(us.text(), "2025550123");
  EXPECT_EQ(us.selectedCountryCode(), "US");

  // A national number stored by an older client reads as the owner's country's number, reported in E.164.
  Reports old;
  PhoneFieldModel national("BE", "0470123456", old.callbacks());
  EXPECT_EQ(national.text(), "0470123456");
  EXPECT_TRUE(national.isValid());
  EXPECT_EQ(old.numbers, std::vector<std::string>{"+32470123456"});

  Reports empty;
  // An empty field is not valid, yet it shows no error before it is edited, and it reports an
  // empty string instead of a bare +32.
  PhoneFieldModel none("BE", "", empty.callbacks());
  EXPECT_FALSE(none.isValid());
  EXPECT_FALSE(none.showsInvalid());
  EXPECT_EQ(empty.numbers, std::vector<std::string>{""});
}

// A Swiss number opened with Belgium keeps Switzerland: the first keystroke must not make it "+32...".
TEST(PhoneFieldModel, ANumberOfAnotherDialCodeKeepsItsCountry) {
  Reports r;
  PhoneFieldModel field("BE", "+41791234567", r.callbacks());
  EXPECT_EQ(field.selectedCountryCode(), "CH");
  EXPECT_TRUE(field.isValid());
  // Only national digits are typed here; the +41 comes from the selected country.
  field.onUserEdited("791234568");
  EXPECT_EQ(field.fullPhoneNumber(), "+41791234568");
  // The move from BE to CH came from parsing and not from a pick, so the owner is not told of it.
  EXPECT_TRUE(r.countries.empty());
  EXPECT_EQ(ulvi::usecase::regionOfNumber("+41791234567"), "CH");
  EXPECT_EQ(ulvi::usecase::regionOfNumber("hello"), std::nullopt);
}

// What a person types for the selected country, and the number the server is given to dial.
TEST(PhoneFieldModel, TypedNumbersAreReadAsTheSelectedCountrysAndStoredInE164) {
  struct Case {
    std::string country, typed;
    std::optional<std::string> e164;  // none: refused
    // Left empty in rows that do not check the dialled form.
    std::string dialled = {};
  };
  // For BE, 0470 12 34 56 loses its spaces and the trunk 0 and gains +32, giving +32470123456;
  // 470123456 reaches the same number. For FR, 06 12 34 56 78 9 has one digit too many and is
  // refused.
  const std::vector<Case> cases = {
      // With and without the trunk prefix, grouped as people write them.
      {"BE", "0470 12 34 56", "+32470123456", "+32 470 12 34 56"},
      {"BE", "470123456", "+32470123456"},
      {"BE", "012 34 56 78", "+3212345678", "+32 12 34 56 78"},
      {"FR", "06 12 34 56 78", "+33612345678", "+33 6 12 34 56 78"},
      {"FR", "612345678", "+33612345678"},
      {"NL", "06-12345678", "+31612345678", "+31 6 12345678"},
      {"NL", "612345678", "+31612345678"},
      {"CH", "079 123 45 67", "+41791234567", "+41 79 123 45 67"},
      {"CH", "791234567", "+41791234567"},
      // The country's own "+" prefix is the same number; another country's is not this country's number.
      {"BE", "+32 470 12 34 56", "+32470123456"},
      {"BE", "+33 6 12 34 56 78", std::nullopt},
      // Letters (a keypad would make digits of them), too short, too long, a trunk prefix of another country.
      {"BE", "47abc12 34", std::nullopt},
      {"BE", "0470 12 34 5a", std::nullopt},
      {"BE", "0470 12 3", std::nullopt},
      {"BE", "0470 12 34 56 78 90", std::nullopt},
      {"FR", "06 12 34 56 78 9", std::nullopt},
      {"CH", "079 123 45", std::nullopt},
      {"NL", "06 1234", std::nullopt},
  };
  for (const auto& c : cases) {
    Reports r;
    // Each row gets a new model, so no text or verdict carries over from the row before.
    PhoneFieldModel field(c.country, "", r.callbacks());
    field.onUserEdited(c.typed);
    EXPECT_EQ(field.isValid(), c.e164.has_value()) << c.country << " " << c.typed;
    EXPECT_EQ(r.validity.back(), c.e164.has_value()) << c.typed;
    if (c.e164) {
      EXPECT_EQ(field.fullPhoneNumber(), *c.e164) << c.typed;
      EXPECT_EQ(r.numbers.back(), *c.e164) << c.typed;
      if (!c.dialled.empty()) EXPECT_EQ(field.dialledNumber(), c.dialled) << c.typed;
      EXPECT_FALSE(field.showsInvalid());
    } else {
      EXPECT_TRUE(field.showsInvalid()) << c.typed;
      // A refused number has an empty dialled form, not a partial one.
      EXPECT_EQ(field.dialledNumber(), "") << c.typed;
    }
  }
}

TEST(PhoneFieldModel, TypingBuildsTheNumberAndAsksTheCheckFromEightCharacters) {
  int asked = 0;
  Reports r;
  // The check is replaced by one that counts its calls and then reads the number with
  // readPhoneNumber.
  PhoneFieldModel field("BE", "", r.callbacks(), [&](const std::string& typed, const std::string& country) {
    ++asked;
    return readPhoneNumber(typed, country);
  });
  // Calls made while the model was being built are left out of the count.
  asked = 0;
  // Seven characters build the number but leave it invalid without asking the check; the nine
  // characters below ask it once.
  field.onUserEdited("4701234");
  EXPECT_EQ(field.fullPhoneNumber(), "+324701234");
  EXPECT_FALSE(field.isValid());
  EXPECT_EQ(asked, 0);
  field.onUserEdited("470123456");
  EXPECT_TRUE(field.isValid());
  EXPECT_EQ(asked, 1);
  // Clearing the field leaves the bare dial code and does show the error, unlike a field that
  // starts out empty.
  field.onUserEdited("");
  EXPECT_EQ(field.fullPhoneNumber(), "+32");
  EXPECT_TRUE(field.showsInvalid());
  EXPECT_EQ(r.numbers.back(), "+32");
  EXPECT_EQ(r.validity.back(), false);

  // A French mobile typed while Belgium is selected is no Belgian number; picking France makes it one, and the
  // owner passing back the number it was given changes nothing.
  field.onUserEdited("0612345678");
  EXPECT_FALSE(field.isValid());
  field.onCountryPicked("FR");
  EXPECT_EQ(r.countries, std::vector<std::string>{"FR"});
  EXPECT_EQ(field.text(), "0612345678");
  EXPECT_TRUE(field.isValid());
  EXPECT_EQ(r.numbers.back(), "+33612345678");
  // Parsing +33612345678 afresh would leave 612345678 in the field, so the text with its typed 0
  // stays only if the model recognises its own number.
  field.onInputsChanged("FR", "+33612345678", false);
  EXPECT_EQ(field.text(), "0612345678");
  EXPECT_EQ(field.selectedCountryCode(), "FR");
  field.onUserEdited("0612345679");
  EXPECT_EQ(field.fullPhoneNumber(), "+33612345679");
  EXPECT_TRUE(field.isValid());
}

TEST(PhoneFieldModel, OutsideChangesWaitUntilTheFieldLosesFocus) {
  PhoneFieldModel field("BE", "+32470123456", {});
  // The last argument says whether the field has focus: with true the outside number is held off,
  // and the same call with false takes it.
  field.onInputsChanged("BE", "+32470000000", true);
  EXPECT_EQ(field.text(), "470123456");
  field.onInputsChanged("BE", "+32470000000", false);
  EXPECT_EQ(field.text(), "470000000");
  // ZR is mapped to CD, while an unknown or empty code falls back to BE.
  EXPECT_EQ(PhoneFieldModel::defaultCountry("ZR"), "CD");
  EXPECT_EQ(PhoneFieldModel::defaultCountry("XX"), "BE");
  EXPECT_EQ(PhoneFieldModel::defaultCountry(""), "BE");
}

}  // namespace
}  // namespace tevra::admin::notifications
