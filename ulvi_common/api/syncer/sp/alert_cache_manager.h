#pragma once

// Two alert sync dates per organization in the plain preferences: when its alerts were last fully synced and
// the date of the latest alert seen, the since-date of the next full sync (without it a full sync goes back
// over the default window). No alert list is kept between runs. Holds no state: every operation takes the
// SharedPreferenceHelper from the service locator, so any number of instances behave as one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi {
class SharedPreferenceHelper;
}  // namespace ulvi

namespace ulvi::sp {

class AlertCacheManager {
 public:
  static constexpr std::string_view kLastSyncDatePrefix = "alert_last_sync_date_";
  static constexpr std::string_view kLastAlertDatePrefix = "alert_last_alert_date_";
  // A full fetch over this many alerts leaves bed exits older than kBedExitWindow out of the latest date.
  static constexpr std::size_t kBedExitLimit = 1000;
  static constexpr std::chrono::seconds kBedExitWindow{1'209'600};  // 14 days

  // The sync date (local now) and, when `alerts` is not empty, its latest alert date. Never fails: a failure
  // is logged and what was written before it stays.
  base::async::Task<void> saveAlertCache(std::string organizationLabel, AlertList alerts) const;
  // The same with the latest alert date already found (none: no alert).
  base::async::Task<void> saveAlertDates(std::string organizationLabel, std::optional<wire::DateTime> latest) const;
  // The latest date of `alerts` (the first of equal instants), as saveAlertCache finds it.
  static std::optional<wire::DateTime> latestDateOf(const AlertList& alerts);
  // The stored latest alert date; none when absent or not a date.
  std::optional<wire::DateTime> getLastAlertDate(const std::string& organizationLabel) const;
  base::async::Task<void> clearLastAlertDate(std::string organizationLabel) const;
  // The sync date, then the latest alert date, of one organization.
  base::async::Task<void> clearCache(std::string organizationLabel) const;
  // Every entry of both prefixes, whatever organization it names.
  base::async::Task<void> clearAllCaches() const;
  // No alerts are cached between runs.
  bool hasValidCache(const std::string&) const { return false; }
  std::optional<AlertList> loadAlertCache(const std::string&) const { return std::nullopt; }

  // The end of an open API full fetch: over 1000 alerts, bed exits not after now minus 14 days do not count
  // for the latest date; saves the dates and gives the number of bed exits so left out, for the alert store's
  // ignored bed-exit count (0 for 1000 alerts or fewer). `alerts` is not changed.
  static base::async::Task<int> saveFullSyncDates(AlertList alerts, std::string organizationLabel);

  static std::string lastSyncDateKey(std::string_view label) {
    return std::string(kLastSyncDatePrefix) + std::string(label);
  }
  static std::string lastAlertDateKey(std::string_view label) {
    return std::string(kLastAlertDatePrefix) + std::string(label);
  }

 private:
  static std::shared_ptr<SharedPreferenceHelper> prefs();
};

}  // namespace ulvi::sp
