#pragma once

// The sensor health dialog's state: the window, the samples of the newest refresh and the three charts
// drawn from them (CPU on 0–400 %, RAM on 0–100 %, one line per junction probe on 30–110 °C), all on the
// samples' common time axis with labels every fifth in local "dd/MM HH:mm".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_history_source.h"
#include "ulvi_common/presentation/charts/chart_geometry.h"

namespace tevra::admin::sotra {

struct HealthChart {
  std::string title;  // translation key
  charts::ChartSpec spec;
  std::vector<std::pair<charts::Color, std::string>> legend;  // the labelled lines
};

// The charts of `samples`; `timeLabel` writes an x value (ms since 1970 UTC).
std::vector<HealthChart> buildHealthCharts(const std::vector<HealthPoint>& samples,
                                           std::function<std::string(double)> timeLabel);
// Local time, "dd/MM HH:mm".
std::string localTimeLabel(double msSinceEpoch);

struct HistoryWindow {
  int minutes;
  const char* label;  // translation key
};

class SensorHealthStore : public std::enable_shared_from_this<SensorHealthStore> {
 public:
  static const std::vector<HistoryWindow>& windows();  // 6 h, 24 h, 48 h, 72 h, 7 d
  static std::shared_ptr<SensorHealthStore> create(HistoryServices services);
  ~SensorHealthStore();

  int windowMinutes() const { return window_.get(); }
  const std::vector<HealthPoint>& samples() const { return samples_.get(); }
  const HistoryFetch& fetch() const { return fetch_; }
  // Built once per set of samples (the three cards and their legends all read them).
  const std::vector<HealthChart>& charts() const;

  base::async::Task<void> refresh();
  // Sets the window and refreshes at once, also while a refresh runs.
  base::async::Task<void> setWindow(int minutes);
  // The dialog closed: the Bluetooth client goes back to the pool; later answers change nothing.
  void dispose();

 private:
  explicit SensorHealthStore(HistoryServices services);

  HistoryFetch fetch_;
  base::rx::Observable<int> window_{2880, "_SensorHealthModalState._windowMinutes"};
  base::rx::Observable<std::vector<HealthPoint>> samples_{{}, "_SensorHealthModalState._samples"};
  int revision_ = 0;
  mutable int chartsRevision_ = -1;
  mutable std::vector<HealthChart> charts_;
};

}  // namespace tevra::admin::sotra
