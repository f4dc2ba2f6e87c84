#pragma once

// The debug overlay's Database tab: statistics of the machine's local caches. This system keeps no alert cache
// box and no in-memory alert cache (alert synchronisation keeps only its sync dates), so those two report
// themselves disabled; the fleet cache card reports the fleet cache box as FleetCacheManager sees it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ulvi::debug_overlay {

class DatabaseTabStore {
 public:
  // The name the tab gives the local box store.
  static constexpr const char* kStoreName = "BoxStore";
  static constexpr const char* kDisabledStatus = "on-disk alert cache disabled (SharedPrefs metadata only)";

  // `notify` shows a message for 4 s (the view puts it on the overlay's snack bar).
  using Notify = std::function<void(const std::string& text, Tone tone)>;
  DatabaseTabStore(DebugOverlaySources sources, Notify notify);
  ~DatabaseTabStore();
  DatabaseTabStore(const DatabaseTabStore&) = delete;
  DatabaseTabStore& operator=(const DatabaseTabStore&) = delete;

  // The first load: one refresh (not awaited).
  void start();

  bool isRefreshing() const { return isRefreshing_.get(); }
  const base::json::Json& boxStats() const { return boxStats_.get(); }
  const base::json::Json& cacheStats() const { return cacheStats_.get(); }
  const base::json::Json& fleetCacheStats() const { return fleetCacheStats_.get(); }
  const std::string& resultsText() const { return resultsText_.get(); }

  // Reloads every statistic and the results text; does nothing while one runs.
  base::async::Task<void> refresh();
  // Removes the stored alert sync dates (not the fleet cache), then refreshes.
  base::async::Task<void> clearAllCaches();
  // There is nothing to flush: says so.
  void forceMemoryCleanup();
  // The copyable report of the box and memory statistics (the fleet cache is not in it).
  std::string generateResultsText() const;

  // Tracked reads: the cards' rows.
  InfoRows memoryCardRows() const;
  InfoRows fleetCardRows() const;
  // "• label: date" per organization with a last sync date.
  std::vector<std::string> fleetSyncLines() const;

 private:
  DebugOverlaySources sources_;
  Notify notify_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  base::rx::Observable<bool> isRefreshing_{false, "_DatabaseTabState.isRefreshing"};
  base::rx::Observable<base::json::Json> boxStats_{base::json::Json::object(), "_DatabaseTabState.boxStats"};
  base::rx::Observable<base::json::Json> cacheStats_{base::json::Json::object(), "_DatabaseTabState.cacheStats"};
  base::rx::Observable<base::json::Json> fleetCacheStats_{base::json::Json::object(),
                                                          "_DatabaseTabState.fleetCacheStats"};
  base::rx::Observable<std::string> resultsText_{std::string(), "_DatabaseTabState.resultsText"};
};

}  // namespace ulvi::debug_overlay
