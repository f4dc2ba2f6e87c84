#pragma once

// What the two statistics charts share on screen: the loading view, the empty view, the chart page (its own
// heading in the compact class, else the y-axis title turned a quarter turn beside the plot) and the legend
// chips. The chart views feed it their models; it holds no data of its own.

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"

namespace Gtk {
class FlowBox;
class Label;
class Stack;
}  // namespace Gtk
namespace charts {
class ChartView;
}

namespace tevra::insights {

enum class LegendMarker { square, line };

struct ChartFrameOptions {
  std::string key;         // the widget key; parts are named key + "Loading", "Empty", "Plot", "Legend", ...
  std::string headingKey;  // the compact class's own heading, also the plot's accessible name
  std::string emptyIcon;
  std::string emptyDetailKey;
  LegendMarker marker = LegendMarker::square;
};

// One chart on its page: which page shows, and the page's layout.
struct ChartFrameState {
  ChartContent content = ChartContent::empty;
  bool ownHeading = false;
  double height = 320;
  std::optional<double> width;  // none: the plot fills its row
  bool compact = false;         // compact window: tinted chips, two a line at least
  const charts::ChartSpec* spec = nullptr;
  const std::vector<LegendChip>* legend = nullptr;
  std::string description;  // the plot's accessible description
};

class StatisticsChartFrame final : public Gtk::Box {
 public:
  explicit StatisticsChartFrame(ChartFrameOptions options);
  ~StatisticsChartFrame() override;

  void show(const ChartFrameState& state);

 private:
  ChartFrameOptions options_;
  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* axisTitle_ = nullptr;
  charts::ChartView* plot_ = nullptr;
  Gtk::Box* legendHolder_ = nullptr;
  std::unique_ptr<Gtk::FlowBox> legend_;
  std::vector<LegendChip> shownLegend_;
  bool shownCompact_ = false;
};

}  // namespace tevra::insights
