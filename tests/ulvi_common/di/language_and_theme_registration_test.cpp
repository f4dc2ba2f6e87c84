/*
 * Checks that the language store looked up by its interface, the one created here and the free
 * locale function share one state after registration, and that the theme store reflects a stored
 * preference. A scheduler and a scoped locator are installed first, the locator is seeded by hand,
 * and the registration then runs on top of it.
 */
#include "ulvi_common/di/language_and_theme_registration.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/stores/theme_store.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::di {
namespace {

using LanguageAndThemeRegistrationTest = tevra::test::TempDirTest;

TEST_F(LanguageAndThemeRegistrationTest, TranslationsAndTheSessionReadOneStore) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ServiceLocator locator;
  ScopedServiceLocator scoped{locator};
  auto prefs = std::make_shared<base::storage::PreferencesFile>(dir() / "shared_preferences.json");
  auto helper = std::make_shared<SharedPreferenceHelper>(prefs);
  // Written before the registration, so the value is already stored whenever the theme store first
  // reads it.
  prefs->set("is_dark_mode", true);
  locator.registerSingleton(helper);
  // A store made beforehand stays the one; its start-up is not what this checks.
  auto language = std::make_shared<LanguageStore>();
  locator.registerSingleton(language);

  registerLanguageAndThemeStores(locator);
  registerLanguageAndThemeStores(locator);  // a second call keeps what is there
  // Compares addresses, so a second store with equal contents would fail here.
  EXPECT_EQ(locator.get<LanguageStoreInterface>().get(), language.get());
  language->setLocale("nl");
  EXPECT_EQ(locator.get<LanguageStoreInterface>()->locale(), "nl");
  EXPECT_EQ(currentLocale(), "nl");
  EXPECT_TRUE(locator.get<ThemeStore>()->darkMode());
}

}  // namespace
}  // namespace ulvi::di
