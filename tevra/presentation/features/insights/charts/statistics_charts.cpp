/*
 * Ties the statistics and filter stores and the window's width to the two charts on screen. Each
 * chart widget owns a frame and one reaction: its first function reads the inputs and the width,
 * its second builds the chart model, hands it to the frame and prints the debug lines. WindowWidth
 * feeds resizes into the same reaction, so data and size changes take one path. The two functions
 * at the end create the widgets with stores from the service locator.
 */
#include "tevra/presentation/features/insights/charts/statistics_charts.h"

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"
#include "tevra/presentation/features/insights/charts/statistics_chart_frame.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights {

namespace {

// The window's width, kept in a cell so that a chart rebuilds when it changes. The width is the window's,
// not the card's: the layout classes are the application's, not the chart's.
class WindowWidth {
 public:
  // Keeps references to the owner and the scope, and its handler captures this object, so it must
  // outlive the scope's connections. The cell starts with the current width, so the first build
  // needs no resize.
  WindowWidth(Gtk::Widget& owner, ui::Scope& scope)
      : owner_(owner), width_(ui::contextWidth(owner), "StatisticsChart.width") {
    scope.connect(owner.signal_size_allocate(), [this, &scope](Gtk::Allocation&) {
      // The signal also comes for changes of height or position; those end here and post nothing.
      if (ui::contextWidth(owner_) == width_.peek()) return;
      // Changing it here would rebuild the chart inside its own allocation: do it on the next turn.
      auto alive = scope.token();
      // The task carries the token to learn whether the scope still lives when it runs. It reads
      // the width again instead of carrying it, so after several allocations in one turn the
      // latest width counts.
      scope.keep(base::async::Scheduler::current().post([this, alive] {
        if (alive) width_.set(ui::contextWidth(owner_));
      }));
    });
  }
  double get() const { return width_.get(); }

 private:
  Gtk::Widget& owner_;
  base::rx::Observable<double> width_;
};

void printDiagnostics(const std::vector<std::string>& lines) {
  for (const auto& line : lines) ulvi::smartPrint(line);
}

// The plot's accessible description: 7 dates with 3 series drawn give "7 groups, 3 series".
std::string describe(std::size_t groups, std::size_t series) {
  return std::to_string(groups) + " groups, " + std::to_string(series) + " series";
}

class RealEventHistoryChart final : public Gtk::Box {
 public:
  RealEventHistoryChart(std::shared_ptr<ulvi::StatisticsStore> statistics,
                        std::shared_ptr<ulvi::AlertFilterStore> filters)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        statistics_(std::move(statistics)),
        filters_(std::move(filters)),
        frame_({"eventHistoryChart", "insights.event.history", "x-office-spreadsheet-symbolic", "tevra.no_event_data",
                LegendMarker::square}) {
    set_name("RealEventHistoryChart");
    pack_start(frame_, Gtk::PACK_SHRINK);
    show_all();
    // Must come before the reaction, whose first function reads through width_.
    width_ = std::make_unique<WindowWidth>(*this, scope_);
    // Everything the layout depends on is read in the first function, where reads are tracked; the
    // second lays out from that returned value alone.
    scope_.react([this] { return std::make_pair(readEventHistoryInputs(*statistics_, *filters_), width_->get()); },
                 [this](const std::pair<EventHistoryInputs, double>& read) {
                   const auto chart = buildEventHistoryChart(read.first, read.second);
                   ChartFrameState state;
                   state.content = chart.content;
                   state.ownHeading = chart.ownHeading;
                   state.height = chart.chartHeight;
                   // Set when there are few dates, which centres the plot at that width; with many
                   // dates it is empty and the plot fills its row.
                   state.width = chart.chartWidth;
                   state.compact = chart.widthClass == ChartWidthClass::compact;
                   // The state only borrows the spec and the legend, so chart has to stay alive
                   // until frame_.show() returns.
                   state.spec = &chart.spec;
                   state.legend = &chart.legend;
                   state.description = describe(chart.rows.size(), chart.shown.size());
                   frame_.show(state);
                   printDiagnostics(eventHistoryDiagnostics(*statistics_, read.first, chart));
                 });
  }

 private:
  std::shared_ptr<ulvi::StatisticsStore> statistics_;
  std::shared_ptr<ulvi::AlertFilterStore> filters_;
  StatisticsChartFrame frame_;
  // Declared before scope_ and so destroyed after it: the resize handler and the reaction are gone
  // before the width they use.
  std::unique_ptr<WindowWidth> width_;
  ui::Scope scope_;  // last: reactions go before the frame
};

// Wired like the event history chart, but its inputs also carry the machine's UTC offset and its
// legend uses line markers.
class RealHoursDistributionChart final : public Gtk::Box {
 public:
  RealHoursDistributionChart(std::shared_ptr<ulvi::StatisticsStore> statistics,
                             std::shared_ptr<ulvi::AlertFilterStore> filters)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        statistics_(std::move(statistics)),
        filters_(std::move(filters)),
        frame_({"hoursDistributionChart", "insights.statistics.hourly_distribution", "alarm-symbolic",
                "tevra.no_hourly_distribution_data", LegendMarker::line}) {
    set_name("RealHoursDistributionChart");
    pack_start(frame_, Gtk::PACK_SHRINK);
    show_all();
    width_ = std::make_unique<WindowWidth>(*this, scope_);
    scope_.react(
        // The offset is read at each build: a change of the machine's zone shows at the next rebuild.
        [this] {
          // The offset is part of the inputs, in seconds: +05:30 arrives as 19800, of which the
          // model counts 5 whole hours.
          return std::make_pair(readHoursDistributionInputs(*statistics_, *filters_, machineUtcOffsetSeconds()),
                                width_->get());
        },
        [this](const std::pair<HoursDistributionInputs, double>& read) {
          const auto chart = buildHoursDistributionChart(read.first, read.second);
          // The width is left unset, so this plot fills its row in every width class.
          ChartFrameState state;
          state.content = chart.content;
          state.ownHeading = chart.ownHeading;
          state.height = chart.chartHeight;
          state.compact = chart.widthClass == ChartWidthClass::compact;
          state.spec = &chart.spec;
          state.legend = &chart.legend;
          // The group count is fixed, since each curve has one value for each of the 24 local
          // hours, zeros included.
          state.description = describe(24, chart.shown.size());
          frame_.show(state);
          printDiagnostics(hoursDistributionDiagnostics(*statistics_, chart));
        });
  }

 private:
  std::shared_ptr<ulvi::StatisticsStore> statistics_;
  std::shared_ptr<ulvi::AlertFilterStore> filters_;
  StatisticsChartFrame frame_;
  std::unique_ptr<WindowWidth> width_;
  ui::Scope scope_;  // last: reactions go before the frame
};

}  // namespace

// Looks the stores up in the current locator at each call, so both must be available there by
// then. The widget shares ownership of them, and the caller owns the widget.
std::unique_ptr<Gtk::Widget> makeRealEventHistoryChart() {
  auto& locator = ulvi::di::ServiceLocator::current();
  return std::make_unique<RealEventHistoryChart>(locator.get<ulvi::StatisticsStore>(),
                                                 locator.get<ulvi::AlertFilterStore>());
}

std::unique_ptr<Gtk::Widget> makeRealHoursDistributionChart() {
  auto& locator = ulvi::di::ServiceLocator::current();
  return std::make_unique<RealHoursDistributionChart>(locator.get<ulvi::StatisticsStore>(),
                                                      locator.get<ulvi::AlertFilterStore>());
}

}  // namespace tevra::insights
