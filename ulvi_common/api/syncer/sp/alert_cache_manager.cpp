/*
 * Keeps the two dates of an organization's alert sync as texts in the shared preferences, and
 * decides which alerts may set the second one. saveFullSyncDates() thins a large list,
 * saveAlertCache() reduces a list to its latest date, and saveAlertDates() does the writing;
 * getLastAlertDate() reads the second date back under the same key. The saving coroutine catches
 * and logs standard exceptions, whereas reads and clears let theirs through to the caller.
 */
#include "ulvi_common/api/syncer/sp/alert_cache_manager.h"

#include <exception>

#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sp {

std::shared_ptr<SharedPreferenceHelper> AlertCacheManager::prefs() {
  return di::ServiceLocator::current().get<SharedPreferenceHelper>();
}

std::optional<wire::DateTime> AlertCacheManager::latestDateOf(const AlertList& alerts) {
  std::optional<wire::DateTime> latest;
  // Each date's instant worked out once: 100,000 alerts, two zone conversions each, held the loop.
  std::optional<std::chrono::system_clock::time_point> latestAt;
  for (const auto& alert : alerts) {
    const auto at = instantOf(alert->date());
    // Instants are compared, not clock readings, as UTC and local dates may stand in one list:
    // 10:00 UTC is later than 11:30 local at +2 h, which is 09:30 UTC.
    if (!latestAt || at > *latestAt) {
      latestAt = at;
      latest = alert->date();
    }
  }
  return latest;
}

base::async::Task<void> AlertCacheManager::saveAlertCache(std::string organizationLabel, AlertList alerts) const {
  // The list is reduced to one date before the task exists, so the task itself holds no alerts.
  return saveAlertDates(std::move(organizationLabel), latestDateOf(alerts));
}

base::async::Task<void> AlertCacheManager::saveAlertDates(std::string organizationLabel,
                                                          std::optional<wire::DateTime> latest) const {
  try {
    auto helper = prefs();
    const std::string now = wire::formatDateTime(localNow());
    co_await helper->setString(lastSyncDateKey(organizationLabel), now);
    const std::string latestText = latest ? wire::formatDateTime(*latest) : std::string("null");
    // Without an alert the stored date is left as it was; the text "null" serves the log line
    // alone.
    if (latest) co_await helper->setString(lastAlertDateKey(organizationLabel), latestText);
    Logger::instance().alert("💾 AlertCacheManager: dates persisted for " + organizationLabel + " (lastSync=" + now +
                             ", lastAlert=" + latestText + ")");
  } catch (const std::exception& e) {
    Logger::instance().alertError(std::string("❌ AlertCacheManager.saveAlertCache failed: ") + e.what(), e);
  }
}

std::optional<wire::DateTime> AlertCacheManager::getLastAlertDate(const std::string& organizationLabel) const {
  const auto text = prefs()->getString(lastAlertDateKey(organizationLabel));
  if (!text) return std::nullopt;
  return wire::parseDateTime(*text);
}

base::async::Task<void> AlertCacheManager::clearLastAlertDate(std::string organizationLabel) const {
  co_await prefs()->remove(lastAlertDateKey(organizationLabel));
}

base::async::Task<void> AlertCacheManager::clearCache(std::string organizationLabel) const {
  auto helper = prefs();
  co_await helper->remove(lastSyncDateKey(organizationLabel));
  co_await helper->remove(lastAlertDateKey(organizationLabel));
}

base::async::Task<void> AlertCacheManager::clearAllCaches() const {
  auto helper = prefs();
  for (std::string_view prefix : {kLastSyncDatePrefix, kLastAlertDatePrefix}) {
    for (const std::string& key : helper->getKeysWithPrefix(prefix)) co_await helper->remove(key);
  }
}

base::async::Task<int> AlertCacheManager::saveFullSyncDates(AlertList alerts, std::string organizationLabel) {
  int ignored = 0;
  if (alerts.size() > kBedExitLimit) {
    const auto cutoff = base::sys::Clock::current().now() - kBedExitWindow;
    AlertList kept;
    for (const auto& alert : alerts) {
      // A bed exit exactly at the cutoff is left out too. With 1,200 alerts of which 300 are such
      // bed exits, 900 are kept and 300 is returned.
      if (alert->type() == AlertType::bedExit && !(instantOf(alert->date()) > cutoff)) {
        ++ignored;
        continue;
      }
      kept.push_back(alert);
    }
    Logger::instance().alert("[AlertCache] Bed-exit limit: " + std::to_string(alerts.size()) + " → " +
                             std::to_string(kept.size()) + " retained, " + std::to_string(ignored) +
                             " bed exits > 14j ignored");
    // If nothing but old bed exits came, the list is empty from here on and the alert date stored
    // earlier survives.
    alerts = std::move(kept);
  }
  // Named, so that it lives in this coroutine's frame until the awaited save has ended.
  const AlertCacheManager manager;
  co_await manager.saveAlertCache(std::move(organizationLabel), std::move(alerts));
  co_return ignored;
}

}  // namespace ulvi::sp
