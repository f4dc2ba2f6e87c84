/*
 * Runs the alert date cache against a real preferences file in the test directory. Dates go in
 * through the cache or the static full-sync call, and come back through the cache's getter, the
 * shared helper or a fresh read of the file. Only dates are expected to persist: loading alerts
 * after a save gives nothing.
 */
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"

#include <gtest/gtest.h>

#include "base/storage/preferences_file.h"
#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace ulvi::sp::test {
namespace {

class AlertCacheManagerTest : public AlertSyncTest {
 protected:
  void SetUp() override {
    AlertSyncTest::SetUp();
    prefs = std::make_shared<SharedPreferenceHelper>(run(SharedPreferenceHelper::openPreferences(path())));
    locator_.registerSingleton<SharedPreferenceHelper>(prefs);
  }
  std::filesystem::path path() const { return dir() / "shared_preferences.json"; }
  // What a later run reads from the file.
  std::optional<std::string> onDisk(const std::string& key) const {
    // A new PreferencesFile for each call bypasses what prefs holds in memory, so a write that
    // never reached the file shows up here.
    return base::storage::PreferencesFile(path()).getString(key);
  }
  static std::shared_ptr<ObservableAlert> alertAt(wire::DateTime date, AlertType type = AlertType::fall) {
    return makeAlert({.date = date, .type = type});
  }

  std::shared_ptr<SharedPreferenceHelper> prefs;
  // Constructed with the fixture, before SetUp registers the helper, so it cannot depend on
  // finding the helper in its constructor.
  AlertCacheManager cache;
};

TEST_F(AlertCacheManagerTest, TheDatesAreWrittenToThePreferencesFileAndReadBack) {
  // The latest date sits in the middle, so taking the first or the last alert would not give
  // 12:00.
  run(cache.saveAlertCache("org-a", {alertAt(at(10, 0)), alertAt(at(12, 0)), alertAt(at(11, 0))}));
  EXPECT_EQ(onDisk("alert_last_alert_date_org-a"), "2026-03-02T12:00:00.000Z");
  const auto synced = onDisk("alert_last_sync_date_org-a");
  ASSERT_TRUE(synced);
  EXPECT_TRUE(wire::parseDateTime(*synced));
  EXPECT_EQ(synced->back() == 'Z', false);  // local time, no zone
  EXPECT_EQ(cache.getLastAlertDate("org-a"), at(12, 0));

  // An empty list renews the sync date only.
  clock_.advance(std::chrono::hours(1));
  run(cache.saveAlertCache("org-a", {}));
  // The two strings can differ only because the clock was moved on an hour before this save.
  EXPECT_NE(onDisk("alert_last_sync_date_org-a"), synced);
  EXPECT_EQ(cache.getLastAlertDate("org-a"), at(12, 0));
  EXPECT_FALSE(cache.hasValidCache("org-a"));
  EXPECT_EQ(cache.loadAlertCache("org-a"), std::nullopt);

  run(cache.clearLastAlertDate("org-a"));
  EXPECT_EQ(cache.getLastAlertDate("org-a"), std::nullopt);
  EXPECT_EQ(onDisk("alert_last_alert_date_org-a"), std::nullopt);
  EXPECT_TRUE(onDisk("alert_last_sync_date_org-a"));

  // Written through prefs to get past the cache's own formatting; text that does not parse reads
  // as no date.
  run(prefs->setString("alert_last_alert_date_org-b", "garbage"));
  EXPECT_EQ(cache.getLastAlertDate("org-b"), std::nullopt);
}

TEST_F(AlertCacheManagerTest, ClearingRemovesOneOrEveryOrganizationsEntries) {
  for (const char* org : {"org-a", "org-b", "gone"}) run(cache.saveAlertCache(org, {alertAt(at(9, 0))}));
  run(prefs->setString("current_language", "fr"));

  run(cache.clearCache("org-a"));
  // Three organizations with two keys each make six entries; clearing org-a leaves these four.
  EXPECT_EQ(prefs->getKeysWithPrefix("alert_last_"),
            (std::set<std::string>{"alert_last_alert_date_gone", "alert_last_alert_date_org-b",
                                   "alert_last_sync_date_gone", "alert_last_sync_date_org-b"}));
  run(cache.clearAllCaches());
  EXPECT_TRUE(prefs->getKeysWithPrefix("alert_last_").empty());
  EXPECT_EQ(onDisk("current_language"), "fr");
}

TEST_F(AlertCacheManagerTest, AFullFetchOver1000AlertsLeavesOldBedExitsOutOfTheLatestDate) {
  // Read once, so that each ago() counts back from the same instant and the one-millisecond edges
  // below hold.
  const auto now = clock_.now();
  auto ago = [&](std::chrono::milliseconds d) {
    return wire::DateTime{std::chrono::duration_cast<std::chrono::microseconds>((now - d).time_since_epoch()).count(),
                          true};
  };
  const std::chrono::milliseconds window = AlertCacheManager::kBedExitWindow;
  AlertList alerts;
  for (int i = 0; i < 997; ++i) alerts.push_back(alertAt(ago(window + std::chrono::hours(1))));
  alerts.push_back(alertAt(ago(window), AlertType::bedExit));  // exactly at the cutoff: left out
  alerts.push_back(alertAt(ago(std::chrono::milliseconds(1)), AlertType::bedExit));
  alerts.push_back(alertAt(ago(window - std::chrono::milliseconds(1)), AlertType::bedExit));  // just after: kept
  ASSERT_EQ(alerts.size(), 1000u);
  // The return value counts the bed exits left out. At exactly 1000 alerts even the one at the
  // cutoff counts, and the latest date is the bed exit of 1 ms ago.
  EXPECT_EQ(run(AlertCacheManager::saveFullSyncDates(alerts, "org-a")), 0);  // 1000 alerts: no limit
  EXPECT_EQ(cache.getLastAlertDate("org-a"), ago(std::chrono::milliseconds(1)));

  alerts[998] = alertAt(ago(window + std::chrono::seconds(1)), AlertType::bedExit);
  alerts.push_back(alertAt(ago(std::chrono::hours(24 * 30)), AlertType::bedExit));
  ASSERT_EQ(alerts.size(), 1001u);
  // Left out are index 997 at the cutoff, 998 one second past it and 1000 from 30 days back. The
  // 997 falls are older than the window but are not bed exits, so they stay; index 999 is now the
  // latest.
  EXPECT_EQ(run(AlertCacheManager::saveFullSyncDates(alerts, "org-a")), 3);
  EXPECT_EQ(cache.getLastAlertDate("org-a"), ago(window - std::chrono::milliseconds(1)));
  EXPECT_EQ(alerts.size(), 1001u);  // the caller's list is not changed
}

}  // namespace
}  // namespace ulvi::sp::test
