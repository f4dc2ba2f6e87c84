#pragma once

// The Wi-Fi signal history dialog's state: the window, the scans of the newest refresh, the BSSIDs drawn
// (in the order they were chosen: that order gives their colours), the SSID filter of the legend, and what
// the chart and legend show. A successful refresh with nothing selected selects the five most seen BSSIDs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_history_source.h"
#include "ulvi_common/presentation/charts/chart_geometry.h"

namespace tevra::admin::sotra {

struct BssidStats {
  std::string bssid, ssid;
  int count = 0;
  int lastSignal = 0;
  bool inUse = false;  // ever in use in the window
  friend bool operator==(const BssidStats&, const BssidStats&) = default;
};

// Per BSSID, most seen first (ties in order of first sighting).
std::vector<BssidStats> bssidStats(const std::vector<WifiScan>& scans);
// The five most seen BSSIDs (all when fewer).
std::vector<std::string> seedSelection(const std::vector<WifiScan>& scans);
// The entries whose SSID contains `filter`, both lower-cased; all for an empty filter.
std::vector<BssidStats> filterStats(const std::vector<BssidStats>& stats, const std::string& filter);
// Colour of the selection position `p`, from the ten-colour palette.
charts::Color wifiColor(std::size_t position);
// Signal 0–100 over the scan times, one line per selected BSSID in selection order.
charts::ChartSpec buildWifiChart(const std::vector<WifiScan>& scans, const std::vector<std::string>& selection);
// UTC "M/d HHh" of seconds since 1970 ("5/14 09h").
std::string utcHourLabel(double seconds);

class WifiHistoryStore : public std::enable_shared_from_this<WifiHistoryStore> {
 public:
  static const std::vector<HistoryWindow>& windows();  // 1 h, 6 h, 24 h, 72 h, 7 d
  static std::shared_ptr<WifiHistoryStore> create(HistoryServices services);
  ~WifiHistoryStore();

  int windowMinutes() const { return window_.get(); }
  const std::vector<WifiScan>& scans() const { return scans_.get(); }
  const std::vector<std::string>& selection() const { return selection_.get(); }
  const std::string& filter() const { return filter_.get(); }
  const HistoryFetch& fetch() const { return fetch_; }

  std::vector<BssidStats> listed() const;
  // The colour of a selected BSSID; none when it is not selected.
  std::optional<charts::Color> colorFor(const std::string& bssid) const;
  charts::ChartSpec chart() const;

  base::async::Task<void> refresh();
  // Sets the window, empties the selection (the next answer seeds it again) and refreshes.
  base::async::Task<void> setWindow(int minutes);
  // Removes a selected BSSID, else appends it.
  void toggle(const std::string& bssid);
  void setFilter(std::string text);
  void dispose();

 private:
  explicit WifiHistoryStore(HistoryServices services);

  HistoryFetch fetch_;
  base::rx::Observable<int> window_{4320, "_WifiSignalHistoryViewState._windowMinutes"};
  base::rx::Observable<std::vector<WifiScan>> scans_{{}, "_WifiSignalHistoryViewState._scans"};
  base::rx::Observable<std::vector<std::string>> selection_{{}, "_WifiSignalHistoryViewState._selected"};
  base::rx::Observable<std::string> filter_{{}, "_WifiSignalHistoryViewState._filter"};
};

}  // namespace tevra::admin::sotra
