#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/storage/errors.h"
#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"
#include "ulvi_common/data/repository/setting_repository_impl.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace ulvi {
namespace {

using base::storage::PreferencesFile;

class PreferencesTest : public tevra::test::TempDirTest {
 protected:
  std::filesystem::path path() const { return dir() / "data" / "shared_preferences.json"; }
  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    return tevra::test::drive(scheduler_, std::move(task));
  }
  std::shared_ptr<SharedPreferenceHelper> open() {
    return std::make_shared<SharedPreferenceHelper>(run(SharedPreferenceHelper::openPreferences(path())));
  }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
};

TEST_F(PreferencesTest, FirstStartHasNoLanguageAndNoDarkMode) {
  auto prefs = open();
  SettingRepositoryImpl settings(prefs);
  EXPECT_FALSE(settings.isDarkMode());
  EXPECT_EQ(settings.currentLanguage(), std::nullopt);
}

TEST_F(PreferencesTest, SettingsAndFlagsSurviveAReopenUnderTheirKeys) {
  {
    auto prefs = open();
    SettingRepositoryImpl settings(prefs);
    run(settings.changeLanguage("nl"));
    EXPECT_EQ(settings.currentLanguage(), "nl");
    EXPECT_TRUE(run(prefs->saveIsLoggedIn(true)));
    run(prefs->setString("alert_last_sync_date_x", "2026-01-01T00:00:00.000Z"));
    run(prefs->setString("gone", "soon"));
    run(prefs->remove("gone"));
    prefs->preferences()->set(SharedPreferenceHelper::kIsDarkMode, true);  // nothing in the app writes it
  }
  PreferencesFile file(path());
  EXPECT_EQ(file.getString("current_language"), "nl");
  EXPECT_EQ(file.getBool("isLoggedIn"), true);
  EXPECT_FALSE(file.contains("gone"));

  auto prefs = open();
  EXPECT_TRUE(SettingRepositoryImpl(prefs).isDarkMode());
  EXPECT_EQ(prefs->getString("alert_last_sync_date_x"), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(prefs->getString("isLoggedIn"), std::nullopt);  // a boolean is not a text
  EXPECT_TRUE(run(prefs->saveIsLoggedIn(false)));
  EXPECT_EQ(PreferencesFile(path()).getBool("isLoggedIn"), false);
}

TEST_F(PreferencesTest, KeysWithPrefixMatchExactlyAndIncludeThePrefixItself) {
  auto prefs = open();
  for (const char* key : {"alert_last_sync_date_", "alert_last_sync_date_https___a", "alert_last_alert_date_x",
                          "Alert_last_sync_date_y", "xalert_last_sync_date_z", "alert_last_sync_dat"}) {
    run(prefs->setString(key, "v"));
  }
  EXPECT_EQ(prefs->getKeysWithPrefix("alert_last_sync_date_"),
            (std::set<std::string>{"alert_last_sync_date_", "alert_last_sync_date_https___a"}));
  EXPECT_EQ(prefs->getKeysWithPrefix("nothing_"), std::set<std::string>{});
}

TEST_F(PreferencesTest, AFailedWriteFailsTheOperationAndKeepsTheOldValue) {
  auto prefs = open();
  run(prefs->changeLanguage("fr"));
  // The folder turns into a regular file: every write fails, for root too.
  const auto folder = path().parent_path();
  std::filesystem::rename(folder, dir() / "moved");
  writeRaw(folder, "not a folder");
  EXPECT_THROW(run(prefs->changeLanguage("en")), base::storage::StorageError);
  EXPECT_THROW(run(prefs->saveIsLoggedIn(true)), base::storage::StorageError);
  EXPECT_THROW(run(prefs->remove("current_language")), base::storage::StorageError);
  EXPECT_EQ(prefs->currentLanguage(), "fr");
}

TEST_F(PreferencesTest, AnUnreadableFileFailsTheOpening) {
  std::filesystem::create_directories(path());  // a folder where the file should be
  EXPECT_THROW(run(SharedPreferenceHelper::openPreferences(path())), base::storage::StorageError);
}

}  // namespace
}  // namespace ulvi
