// The language store's start-up choice and its change of language, over an in-memory secure storage, an
// in-memory "current_language" preference and the shared package's real translation tables.
#include "ulvi_common/core/localization/language_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/async/completer.h"
#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/core_test_support.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_settings.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/language/language_manager_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {
namespace {

// Only the two names are overridden, so the language list comes from the KarvoApp base. The tests
// count three offered languages with this edition and eight without any.
class ThreeLanguageEdition final : public KarvoApp {
 public:
  std::string packageName() const override { return "three"; }
  std::string appName() const override { return "Three"; }
};

struct MemorySettings final : LanguageSettings {
  std::optional<std::string> saved;
  int writes = 0;
  bool failWrites = false;
  std::optional<std::string> currentLanguage() const override { return saved; }
  // The future is already completed, with a value or an error, when it is returned. A failed write
  // leaves saved and writes as they were, so writes counts successful saves only.
  base::async::Task<void> changeLanguage(std::string code) override {
    base::async::Completer<void> done;
    if (failWrites) {
      done.completeError(std::make_exception_ptr(std::runtime_error("preferences read-only")));
    } else {
      saved = std::move(code);
      ++writes;
      done.complete();
    }
    return done.future();
  }
};

// Member order matters: each scoped installer is declared after the object it refers to, so it is
// destroyed before that object. The settings, the secure storage and the error list stay reachable
// so that a test can prepare them before start() and inspect them afterwards.
struct Fixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  // Pins the system language, so the result does not depend on the machine running the tests.
  // German is a language the three-language edition does not offer.
  base::sys::FakeEnvironment env{{"LANG", "de_DE.UTF-8"}};
  base::sys::ScopedEnvironment scopedEnv{env};
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang"}}};
  ScopedLocalizationService scopedTranslations{translations};
  std::shared_ptr<InMemoryKeyValueSecretStore> secure = std::make_shared<InMemoryKeyValueSecretStore>();
  std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
  ThreeLanguageEdition edition;
  std::vector<std::string> errors;
  std::shared_ptr<LanguageStore> store;

  // Anything the start-up should find, such as a saved choice, a preference or failing writes,
  // must be set before this call. The callbacks capture this, so the fixture has to stay in place
  // while the store can still call them. With withEdition false the manager keeps its default
  // supportedLanguages and the edition callback returns null.
  void start(bool withEdition = true) {
    LanguageManagerService::Options manager;
    manager.storage = secure;
    if (withEdition) manager.supportedLanguages = [this] { return edition.enabledLanguages(); };
    LanguageStore::Services services;
    services.settings = settings;
    services.manager = std::make_shared<LanguageManagerService>(manager);
    services.localization = &translations;
    services.showError = [this](std::string m) { errors.push_back(std::move(m)); };
    services.edition = [this, withEdition]() -> const KarvoApp* { return withEdition ? &edition : nullptr; };
    store = std::make_shared<LanguageStore>(std::move(services));
    locator.registerSingleton(store);
    tevra::test::pumpManual(scheduler, [&] { return store->isInitialized(); });
    ASSERT_TRUE(store->isInitialized());
  }
  // Writes the key straight into the storage, past the manager, as if an earlier run had left the
  // choice there.
  void saveChoice(const std::string& code) {
    tevra::test::drive(scheduler, secure->write("user_selected_language", code));
  }
  std::optional<std::string> choice() { return tevra::test::drive(scheduler, secure->read("user_selected_language")); }
  void change(const std::string& code) { tevra::test::drive(scheduler, store->changeLanguage(code)); }
};

// Each case runs in a fresh fixture. For "fr_BE" with the preference "fr", the region is cut off,
// the result equals the preference and no write is expected, while the stored choice stays
// "fr_BE". For "nl_BE" style choices without a matching preference one write would be counted, as
// it is for "pt".
TEST(LanguageStoreTest, StartsInTheSavedChoiceWhenOfferedElseEnglish) {
  struct Case {
    const char* name;
    std::optional<std::string> choice;
    std::optional<std::string> preference;
    bool edition;
    std::string locale;
    std::optional<std::string> preferenceAfter;
    int preferenceWrites;
  };
  const std::vector<Case> cases = {
      // The manager keeps the saved "de"; the store uses and saves English without touching that choice.
      {"saved choice not offered", "de", std::nullopt, true, "en", "en", 1},
      {"region cut off", "fr_BE", "fr", true, "fr", "fr", 0},
      {"preference already in step", "nl", "nl", true, "nl", "nl", 0},
      {"without an edition every candidate is offered", "pt", std::nullopt, false, "pt", "pt", 1},
      // A German system is not offered by the edition: English, saved as the choice.
      {"first start on a German system", std::nullopt, std::nullopt, true, "en", "en", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.choice) f.saveChoice(*c.choice);
    // Assigned directly rather than through changeLanguage, so writes starts at zero and counts
    // only what the start-up saves.
    f.settings->saved = c.preference;
    f.start(c.edition);
    EXPECT_EQ(f.store->locale(), c.locale);
    EXPECT_EQ(f.settings->saved, c.preferenceAfter);
    EXPECT_EQ(f.settings->writes, c.preferenceWrites);
    // A choice that was present must survive unchanged, even the "de" that is not offered; a
    // missing one must have been filled with "en".
    EXPECT_EQ(f.choice(), c.choice.value_or("en"));
    EXPECT_EQ(f.store->supportedLanguages().size(), c.edition ? 3u : 8u);
  }
}

// The start-up picks the offered choice "nl", and saving it as the preference fails. The fallback
// is then the old preference rather than "nl": "fr" is offered and is used, "de" is not and gives
// English.
TEST(LanguageStoreTest, AFailedStartFallsBackToTheSavedPreferenceOnlyWhenOffered) {
  for (const auto& [saved, expected] : std::vector<std::pair<std::string, std::string>>{{"fr", "fr"}, {"de", "en"}}) {
    SCOPED_TRACE(saved);
    Fixture f;
    f.saveChoice("nl");
    f.settings->saved = saved;
    f.settings->failWrites = true;  // the start-up's write of "nl" fails
    f.start();
    EXPECT_EQ(f.store->locale(), expected);
  }
}

TEST(LanguageStoreTest, AChangeSwitchesTheTextsAndSavesBothKeys) {
  Fixture f;
  f.start();
  // The English table is loaded before the reaction below is created, so its first run already
  // finds a real text.
  tevra::test::drive(f.scheduler, f.translations.loadTranslations("en"));
  std::vector<std::string> shown;
  // The reaction calls tr again when the language changes. The test never calls tr itself after
  // the change, so a new entry in shown proves that the change reached the observers.
  auto label = base::rx::autorun([&] { shown.push_back(tr("common.permission.disclaimer.authorize")); });
  ASSERT_EQ(shown.back(), "Authorize");

  // The region is dropped before anything is stored: the locale, the secure choice and the
  // preference must all read "nl".
  f.change("nl_BE");
  EXPECT_EQ(f.store->locale(), "nl");
  EXPECT_EQ(currentLocale(), "nl");
  EXPECT_EQ(shown.back(), "Toestaan");
  EXPECT_EQ(f.choice(), "nl");
  EXPECT_EQ(f.settings->saved, "nl");
  EXPECT_EQ(f.store->getLanguage(), "Nederlands");

  // A language the edition does not offer changes nothing.
  const int writes = f.settings->writes;
  f.change("es");
  EXPECT_EQ(f.store->locale(), "nl");
  EXPECT_EQ(f.choice(), "nl");
  EXPECT_EQ(f.settings->writes, writes);

  // A failed save is shown; what was done stays done.
  f.settings->failWrites = true;
  // Only the preference write fails here, so the locale and the secure choice have moved to French
  // all the same.
  f.change("fr");
  EXPECT_EQ(f.store->locale(), "fr");
  EXPECT_EQ(f.choice(), "fr");
  // Counts errors over the whole test, so it also shows that the refused "es" reported nothing. It
  // is an ASSERT because the next line reads the first element.
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0], "Erreur lors du changement de langue: preferences read-only");
}

}  // namespace
}  // namespace ulvi
