/*
 * Checks the texts that depend on a count and the plain key lookups, for the shipped language
 * files, for small fixture files and for the fallback used when a language has no table. A
 * delegate loads one folder per locale and keeps the result, which `resourceFor` and
 * `CommonAppLocalizations::of` then hand out without loading. The free count functions take
 * another path: they read the tables of the scoped localization service in the language held by
 * the registered LanguageStore. Loads run on a manual scheduler, so a test has to drive each one
 * to its end before it reads a text.
 */
#include "ulvi_common/core/localization/common_app_localizations.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/core_test_support.h"
#include "ulvi_common/core/localization/app_localizations_delegate.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {
namespace {

class CommonAppLocalizationsTest : public ::testing::Test {
 protected:
  // Runs the load to its end and returns the texts; an error in the load comes out of this call.
  // `fixtures` keeps the loaded language too.
  std::shared_ptr<const CommonAppLocalizations> loadFixture(std::string locale) {
    return tevra::test::drive(manual, fixtures.load(std::move(locale)));
  }

  // Declaration order matters: `scoped` and `log` refer to the scheduler, so it is built before
  // them and destroyed after them.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler scoped{manual};
  tevra::test::DebugLogCapture log{manual};
  AppLocalizationsDelegate fixtures{tevra::test::coreFixtures() / "two_folders" / "shared"};
};

TEST_F(CommonAppLocalizationsTest, CountTextsOfTheShippedTablesFollowEachLanguagesPluralRules) {
  // These are the real language files, so editing a translation there can fail this test.
  AppLocalizationsDelegate shipped(tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang");
  struct Row {
    const char* locale;
    int count;
    const char* rooms;
    const char* minutes;
  };
  // French counts 0 in the singular, English and Dutch do not.
  const Row rows[] = {
      {"en", 0, "0 rooms", "0 minutes"},  {"en", 1, "1 room", "1 minute"},    {"en", 2, "2 rooms", "2 minutes"},
      {"fr", 0, "0 chambre", "0 minute"}, {"fr", 1, "1 chambre", "1 minute"}, {"fr", 2, "2 chambres", "2 minutes"},
      {"nl", 0, "0 kamers", "0 minuten"}, {"nl", 1, "1 kamer", "1 minuut"},   {"nl", 2, "2 kamers", "2 minuten"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + " " + std::to_string(row.count));
    auto texts = tevra::test::drive(manual, shipped.load(row.locale));
    EXPECT_EQ(texts->roomCount(row.count), row.rooms);
    EXPECT_EQ(texts->minutesCount(row.count), row.minutes);
  }
  // Only "fr" was loaded: the region is dropped when the kept texts are looked up.
  auto fr = shipped.resourceFor("fr_BE");
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->roomsetCount(3), "3 unités de soins");
  EXPECT_EQ(fr->alertTypeCount(1), "1 alerte");
}

// What screens call: the interface language's count texts come from its table, so they are right without the
// shared localizations having been loaded, and a reaction that read one follows a switch of language.
TEST_F(CommonAppLocalizationsTest, TheInterfaceLanguagesCountsComeFromItsTableAndFollowASwitch) {
  // The first part of a folder entry is its asset name, the second the directory that is read.
  KarvoLocalizationService tables(
      {{"packages/ulvi_common/assets/lang", tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang"}});
  ScopedLocalizationService scopedTables{tables};
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  auto language = std::make_shared<LanguageStore>();
  locator.registerSingleton(language);
  // All tables are loaded before the first switch, so each change of language below finds its
  // texts at once.
  for (const char* locale : {"en", "fr", "nl"}) tevra::test::drive(manual, tables.loadTranslations(locale));
  const struct {
    const char* locale;
    std::string alerts, units, rooms, minutes;
  } rows[] = {
      {"en", "4 alerts", "1 care unit", "10 rooms", "1 minute"},
      {"fr", "4 alertes", "2 unités de soins", "10 chambres", "0 minute"},
      {"nl", "4 meldingen", "1 afdeling", "10 kamers", "2 minuten"},
  };
  std::vector<std::string> seen;
  // The reaction runs once here and again inside setLocale, so `seen.back()` is already the text
  // of the new language when that call returns.
  auto dispose = base::rx::autorun([&] { seen.push_back(alertTypeCount(4)); });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale);
    language->setLocale(row.locale);
    EXPECT_EQ(seen.back(), row.alerts);
    // The expected text supplies the count: "2 unités de soins" starts with '2', which gives 2.
    // This works for one digit only, so the ten rooms below are passed as a number.
    EXPECT_EQ(roomsetCount(row.units[0] - '0'), row.units);
    EXPECT_EQ(roomCount(10), row.rooms);
    EXPECT_EQ(minutesCount(row.minutes[0] - '0'), row.minutes);
  }
  // Ends the reaction while `seen`, which it captures by reference, still exists.
  dispose.dispose();
}

// The lookup tries the key for the count's plural form, then the "_other" key, then a built-in
// English noun. Rooms have only "_other", so 1 also gives "1 rooms (1)". Care units have a
// singular of their own, and alerts have neither key, so even 1 gets the plural noun.
TEST_F(CommonAppLocalizationsTest, CountTextFallsBackToOtherThenToTheEnglishNoun) {
  auto texts = loadFixture("en");
  EXPECT_EQ(texts->roomCount(1), "1 rooms (1)");  // only "room_count_other": every {count} replaced
  EXPECT_EQ(texts->roomCount(0), "0 rooms (0)");
  EXPECT_EQ(texts->roomsetCount(1), "a single unit");
  EXPECT_EQ(texts->roomsetCount(0), "0 units");
  EXPECT_EQ(texts->alertTypeCount(0), "0 alerts");  // neither key
  EXPECT_EQ(texts->alertTypeCount(1), "1 alerts");
  EXPECT_EQ(texts->translate("both.key"), "Shared text");
  // An unknown key comes back as its own text, without the brackets that FallbackLocalizations
  // adds.
  EXPECT_EQ(texts->translate("nope"), "nope");
}

TEST_F(CommonAppLocalizationsTest, EscapesAreUndoneHereButNotInTheService) {
  auto texts = loadFixture("en");
  EXPECT_EQ(texts->translate("escaped"), "it's fine");
  EXPECT_EQ(texts->translate("number.value"), "42");

  // Reads the same folder as `fixtures`, so the difference in the text comes from the two classes
  // and not from the file.
  KarvoLocalizationService svc(
      {{"packages/ulvi_common/assets/lang", tevra::test::coreFixtures() / "two_folders" / "shared"}});
  tevra::test::drive(manual, svc.loadTranslations("en"));
  EXPECT_EQ(svc.get("escaped"), "it\\'s\\tfine");
}

TEST_F(CommonAppLocalizationsTest, FallbackGivesEnglishCountsAndBracketedKeysWithWarnings) {
  FallbackLocalizations fallback;
  EXPECT_EQ(fallback.locale(), "en");
  struct Row {
    std::string text;
    const char* expected;
    const char* warning;
  };
  // Every call runs while this array is built, so all warnings are already logged when the loop
  // looks for them. The minutes have no singular here: 1 gives "1 minutes".
  const Row rows[] = {
      {fallback.roomCount(1), "1 room", "⚠️ FALLBACK: roomCount(1) appelé"},
      {fallback.roomCount(0), "0 rooms", "⚠️ FALLBACK: roomCount(0) appelé"},
      {fallback.roomsetCount(1), "1 care unit", "⚠️ FALLBACK: roomsetCount(1) appelé"},
      {fallback.roomsetCount(2), "2 care units", "⚠️ FALLBACK: roomsetCount(2) appelé"},
      {fallback.alertTypeCount(1), "1 alert", "⚠️ FALLBACK: alertTypeCount(1) appelé"},
      {fallback.minutesCount(1), "1 minutes", "⚠️ FALLBACK: minutesCount(1) appelé"},
      {fallback.translate("login.sync.title"), "[login.sync.title]",
       "⚠️ FALLBACK: Clé de traduction non trouvée: \"login.sync.title\""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.text, row.expected);
    EXPECT_TRUE(log.contains(row.warning)) << row.warning;
  }
}

TEST_F(CommonAppLocalizationsTest, OnlyEnglishDutchAndFrenchAreSupportedAndOthersGetTheFallback) {
  // The language is the whole part before '_' or '-', so "english" is not cut down to "en".
  for (auto [locale, supported] :
       {std::pair{"en", true}, {"fr_BE", true}, {"nl-BE", true}, {"de", false}, {"", false}, {"english", false}}) {
    EXPECT_EQ(AppLocalizationsDelegate::isSupported(locale), supported) << locale;
  }
  // An unsupported language is refused with an exception by `load`, while `of` below answers the
  // same code with a fallback object.
  EXPECT_THROW(tevra::test::drive(manual, fixtures.load("de")), std::invalid_argument);

  ScopedAppLocalizationsDelegate scopedDelegate(fixtures);
  // The returned texts are not needed: the delegate keeps them, and `of("en_GB")` finds them under
  // "en".
  loadFixture("en");
  EXPECT_FALSE(dynamic_cast<const FallbackLocalizations*>(CommonAppLocalizations::of("en_GB").get()));

  // Drops the messages of the loads above, so the four lines counted below come from this one call
  // of `of`.
  log.clear();
  auto german = CommonAppLocalizations::of("de");
  EXPECT_TRUE(dynamic_cast<const FallbackLocalizations*>(german.get()));
  const auto lines = log.messages();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "⚠️ ATTENTION: CommonAppLocalizations.of() retourne null!");
  EXPECT_EQ(lines[2], "⚠️ Contexte: locale de");
  // The last line names the source file of the caller, which helps to find the screen that asked
  // too early.
  EXPECT_NE(lines[3].find("common_app_localizations_test.cpp"), std::string::npos) << lines[3];

  // A shared file that is not JSON fails the load, and nothing is kept for the language.
  EXPECT_ANY_THROW(tevra::test::drive(manual, fixtures.load("nl")));
  EXPECT_FALSE(fixtures.resourceFor("nl"));
  // A missing one too.
  EXPECT_ANY_THROW(tevra::test::drive(manual, fixtures.load("fr")));
}

}  // namespace
}  // namespace ulvi
