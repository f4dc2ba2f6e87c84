// The statistics charts on the display over the real statistics and alert filter stores (a repository whose
// answer the test gives): loading, bars and curves with their legend, the type filter, the empty view, the
// window's width classes; and PNGs of both charts drawn from fixtures.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <filesystem>

#include "base/async/completer.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"
#include "tevra/presentation/features/insights/charts/statistics_charts.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/presentation/charts/view/chart_painter.h"
#include "ulvi_common/presentation/charts/view/chart_view.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace tevra::insights {
namespace {

using namespace std::chrono_literals;

// Answers each statistics request with what the test completes.
struct GatedRepository final : ulvi::StatisticsRepository {
  // One completer for each request so far, in order of arrival. Tests complete back(), the latest;
  // earlier ones stay as they are.
  std::vector<base::async::Completer<ulvi::StatisticsModelPtr>> answers;
  base::async::Task<ulvi::StatisticsModelPtr> fetchStats(std::string, std::string, TimePoint, TimePoint) override {
    // The future is taken out of the vector before the coroutine suspends. A later request may
    // grow the vector and move its elements, so a reference to the completer must not be kept
    // across the co_await.
    answers.emplace_back();
    auto answer = answers.back().future();
    co_return co_await std::move(answer);
  }
  // Not gated: the charts under test need no list of organizations, so this one finishes with an
  // empty list without help from the test.
  base::async::Task<std::vector<ulvi::OrganizationWithStats>> fetchOrganizationsWithStats() override {
    co_return std::vector<ulvi::OrganizationWithStats>{};
  }
};

ulvi::wire::DateTime march(int day) { return ulvi::wire::dateTimeOf({2026, 3, day, 0, 0, 0, 0}, true); }

// Falls on 2 and 3 March and at 08 UTC, bed exits on 3 March and at 21 UTC; `counts` 0 gives all zeros.
ulvi::StatisticsModelPtr figures(std::int64_t counts = 1) {
  // Only falls and bed exits get data. The other two alert types stay unset, which lets the tests
  // check that an offered type without figures still has its place in the chart.
  auto m = std::make_shared<ulvi::StatisticsModel>();
  ulvi::EventHistoryData history;
  // With `counts` 1 this gives falls of 2 and 3 and 4 bed exits on 3 March only. With 0 the same
  // dates are still present and hold zeros, which is a different input from an empty map.
  history.fall = ulvi::DateCounts{{march(2), 2 * counts}, {march(3), 3 * counts}};
  history.be = ulvi::DateCounts{{march(3), 4 * counts}};
  ulvi::HourlyDistributionData hours;
  // One slot for each hour of the day, the index being the hour, so index 8 is 08 and index 21 is
  // 21.
  std::vector<std::int64_t> falls(24, 0), exits(24, 0);
  falls[8] = 5 * counts;
  exits[21] = 2 * counts;
  hours.fall = falls;
  hours.be = exits;
  m->graphData = ulvi::StatisticsGraphData{history, hours};
  return m;
}

struct StatisticsChartsViewTest : ::testing::Test {
  // Declared first because the initializers below read it, and so destroyed last: the store keeps
  // raw pointers to this world's locator and scheduler.
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  std::shared_ptr<GatedRepository> repository = std::make_shared<GatedRepository>();
  // makeStore() runs as a member initializer and uses `world` and `repository`, so both must stay
  // declared above this line.
  std::shared_ptr<ulvi::StatisticsStore> store = makeStore();
  Gtk::Window window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  // Owned here and not by `column`, since they are not managed widgets. Declared after the
  // containers, so they would also be destroyed before them.
  std::unique_ptr<Gtk::Widget> history, hours;

  StatisticsChartsViewTest() {
    ui::loadStyles();  // the chips' tints and the headings come from the stylesheet
    // The chart factories called in open() take no arguments, so both stores must be registered
    // before the charts are built.
    world.locator.registerSingleton<ulvi::StatisticsStore>(store);
    world.locator.registerSingleton<ulvi::AlertFilterStore>(world.filters);
  }
  ~StatisticsChartsViewTest() override {
    // The column leaves the window first, then the charts are destroyed while the column and the
    // stores still exist. A test that already dropped the charts leaves null pointers, on which
    // reset() does nothing.
    window.remove();
    history.reset();
    hours.reset();
  }

  std::shared_ptr<ulvi::StatisticsStore> makeStore() {
    ulvi::StatisticsStoreServices s;
    s.filters = world.filters;
    s.fleet = world.fleet;
    s.user = world.locator.get<ulvi::UserStoreInterface>();
    s.fetchStatistics = std::make_shared<ulvi::FetchStatisticsUseCase>(repository);
    s.locator = &world.locator;
    s.statisticsEnabled = [] { return true; };
    s.scheduler = &world.scheduler;
    // A fixed zone keeps the grouping into days, and with it labels such as "02/03", independent
    // of the machine that runs the test.
    s.timeZone = "UTC";
    return std::make_shared<ulvi::StatisticsStore>(std::move(s));
  }

  void open(int width) {
    // The default size counts only until the window is first shown; tests that change the width
    // later call resize() instead.
    window.set_default_size(width, 800);
    history = makeRealEventHistoryChart();
    hours = makeRealHoursDistributionChart();
    column.pack_start(*history, Gtk::PACK_SHRINK);
    column.pack_start(*hours, Gtk::PACK_SHRINK);
    window.add(column);
    window.show_all();
    settle();
  }
  // GTK's allocation, then the width it posted to the charts.
  void settle() {
    // Three steps in this order: the first flush lets GTK allocate sizes, which makes the charts
    // post their new width to the scheduler; the scheduler then runs that work; the second flush
    // carries out the layout changes it caused. Without the last two, a test would still see the
    // layout of the previous width.
    ui::test::flush();
    world.scheduler.runUntilIdle();
    ui::test::flush();
  }
  void answer(ulvi::StatisticsModelPtr model) {
    // back() on an empty vector is undefined, so a missing request stops here. The assertion
    // leaves only this helper; the calling test goes on to its own checks.
    ASSERT_FALSE(repository->answers.empty());
    repository->answers.back().complete(std::move(model));
    settle();
  }
  std::string page(const std::string& key) {
    return ui::test::find<Gtk::Stack>(window, key + "Content").get_visible_child_name();
  }
  // Absence is an expected outcome for legend chips, so this asks for a list and tests whether it
  // is empty.
  bool has(const std::string& key) { return !ui::test::findAll(window, key).empty(); }
  // The tests call this again after each filter or width change instead of holding on to an
  // earlier result.
  const charts::ChartSpec& plotted(const std::string& key) {
    return ui::test::find<charts::ChartView>(window, key + "Plot").target();
  }
};

TEST_F(StatisticsChartsViewTest, LoadingThenBarsCurvesAndLegendFollowingTheTypeFilter) {
  open(1280);
  store->observe();
  // The task stays pending until answer() completes the repository's request, which is what makes
  // the loading page observable in between.
  auto loading = store->refresh();
  settle();
  EXPECT_EQ(page("eventHistoryChart"), "loading");
  EXPECT_EQ(page("hoursDistributionChart"), "loading");

  answer(figures());
  ASSERT_TRUE(loading.isReady());
  EXPECT_EQ(page("eventHistoryChart"), "chart");
  EXPECT_EQ(page("hoursDistributionChart"), "chart");
  // The core-served organization offers four types, all selected: four bars per date, four curves.
  const auto& bars = *plotted("eventHistoryChart").bars;
  // Categories are day/month, and the dates of all types are merged: 2 March comes from the falls
  // alone, 3 March from both types.
  EXPECT_EQ(bars.categories, (std::vector<std::string>{"02/03", "03/03"}));
  // Indexed first by type, then by category. Falls give {2, 3}; bed exits have no entry for 2
  // March, so that place is filled with 0 and the row reads {0, 4}.
  ASSERT_EQ(bars.values.size(), 4u);
  EXPECT_EQ(bars.values[0], (std::vector<double>{2, 3}));
  EXPECT_EQ(bars.values[1], (std::vector<double>{0, 4}));
  EXPECT_EQ(plotted("hoursDistributionChart").lines.size(), 4u);
  for (const char* type : {"fall", "bedExit", "longTermMissing", "noBedReturn"}) {
    EXPECT_TRUE(has(std::string("eventHistoryChartLegend.") + type)) << type;
    EXPECT_TRUE(has(std::string("hoursDistributionChartLegend.") + type)) << type;
  }
  // Wide: the y-axis title beside the plot, no own heading.
  EXPECT_TRUE(ui::test::find<Gtk::Label>(window, "eventHistoryChartAxisTitle").get_visible());
  EXPECT_FALSE(ui::test::find<Gtk::Label>(window, "eventHistoryChartHeading").get_visible());

  // Only falls left in the filter: one bar per date, one curve, one chip each.
  for (const char* type : {"bedExit", "longTermMissing", "noBedReturn"}) world.filters->toggleAlertType(type);
  settle();
  ASSERT_EQ(plotted("eventHistoryChart").bars->values.size(), 1u);
  EXPECT_EQ(plotted("hoursDistributionChart").lines.size(), 1u);
  EXPECT_TRUE(has("eventHistoryChartLegend.fall"));
  EXPECT_FALSE(has("eventHistoryChartLegend.bedExit"));
  EXPECT_FALSE(has("hoursDistributionChartLegend.bedExit"));
  ui::test::shotIfAsked(window, "TEVRA_ARTIFACTS_DIR", "statistics_charts_1280.png");
}

TEST_F(StatisticsChartsViewTest, ZerosOnlyShowTheEmptyViewsAndAReloadShowsLoadingOverEarlierData) {
  open(1000);
  store->observe();
  auto first = store->refresh();
  settle();
  // Dates and hours are present but hold only zeros, so the empty page has to follow from the
  // values and not from missing entries.
  answer(figures(0));
  EXPECT_EQ(page("eventHistoryChart"), "empty");
  EXPECT_EQ(page("hoursDistributionChart"), "empty");
  // Mapped is stricter than being the stack's chosen child: the widget and all its ancestors must
  // actually be shown.
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(window, "eventHistoryChartEmpty").get_mapped());

  // Another period: loading replaces the (empty) view until its answer, which has data.
  const auto now =
      std::chrono::system_clock::time_point(std::chrono::sys_days{std::chrono::year{2026} / std::chrono::March / 10});
  // The range runs from 3 to 10 March 2026. The repository ignores its arguments, so the second
  // answer is whatever the test completes, whatever the period.
  store->setDateRange(ulvi::DateRange{now - 24h * 7, now});
  auto second = store->refresh();
  settle();
  EXPECT_EQ(page("eventHistoryChart"), "loading");
  answer(figures());
  EXPECT_EQ(page("eventHistoryChart"), "chart");
  EXPECT_EQ(page("hoursDistributionChart"), "chart");
}

TEST_F(StatisticsChartsViewTest, CompactWindowRepeatsTheHeadingTintsTheChipsAndDropsTheAxisTitle) {
  // One pixel under the 600 px limit, so the compact layout is checked right at its edge.
  open(599);
  store->observe();
  auto loading = store->refresh();
  settle();
  answer(figures());
  EXPECT_TRUE(ui::test::find<Gtk::Label>(window, "eventHistoryChartHeading").get_visible());
  EXPECT_TRUE(ui::test::find<Gtk::Label>(window, "hoursDistributionChartHeading").get_visible());
  EXPECT_FALSE(ui::test::find<Gtk::Label>(window, "eventHistoryChartAxisTitle").get_visible());
  EXPECT_TRUE(
      ui::test::find<Gtk::Widget>(window, "eventHistoryChartLegend.fall").get_style_context()->has_class("tinted"));
  // Compact hours axis: labels every 4 h and no vertical grid.
  const auto& spec = plotted("hoursDistributionChart");
  EXPECT_EQ(spec.x.step, 4);
  EXPECT_FALSE(spec.verticalGrid);
  ui::test::shotIfAsked(window, "TEVRA_ARTIFACTS_DIR", "statistics_charts_599.png");

  // The window grows past 600 px: the charts follow the window's width class.
  window.resize(1000, 800);
  // The resize takes effect only once the main loop has handled it, so the test waits for the new
  // allocation before settle() runs the width change posted by the charts.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return window.get_allocated_width() == 1000; }));
  settle();
  EXPECT_FALSE(ui::test::find<Gtk::Label>(window, "eventHistoryChartHeading").get_visible());
  EXPECT_TRUE(ui::test::find<Gtk::Label>(window, "eventHistoryChartAxisTitle").get_visible());
  // The wider axis has room for a label every 2 hours, where the compact one had every 4.
  EXPECT_EQ(plotted("hoursDistributionChart").x.step, 2);
  ui::test::shotIfAsked(window, "TEVRA_ARTIFACTS_DIR", "statistics_charts_1000.png");
  EXPECT_FALSE(
      ui::test::find<Gtk::Widget>(window, "eventHistoryChartLegend.fall").get_style_context()->has_class("tinted"));
}

TEST_F(StatisticsChartsViewTest, ChartsGoneBeforeTheAnswerOrTheirWidthChangeTouchNothing) {
  open(800);
  store->observe();
  auto loading = store->refresh();
  settle();
  // A width change is posted, then both charts go before it runs and before the answer comes.
  window.resize(1200, 800);
  // This turns only the GLib loop, not the world's scheduler, so the charts' posted width change
  // is still waiting when they are destroyed below.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return window.get_allocated_width() == 1200; }));
  window.remove();
  column.remove(*history);
  column.remove(*hours);
  history.reset();
  hours.reset();
  // Runs the posted width change now that its charts are gone; it must not reach the destroyed
  // widgets.
  world.scheduler.runUntilIdle();
  answer(figures());
  EXPECT_TRUE(loading.isReady());
  // The store does not depend on the charts: the refresh finishes and its figures are kept.
  EXPECT_NE(store->filteredFallEventHistory(), std::nullopt);
}

// Both charts drawn from fixtures into $TEVRA_ARTIFACTS_DIR/charts (else the temporary folder), to look at.
TEST(StatisticsChartPngs, BothChartsFromFixtures) {
  const char* artifacts = std::getenv("TEVRA_ARTIFACTS_DIR");
  const auto dir =
      std::filesystem::path(artifacts ? artifacts : std::filesystem::temp_directory_path().string()) / "charts";
  std::filesystem::create_directories(dir);
  const std::vector<std::string> all{"bedExit", "fall", "longTermMissing", "noBedReturn"};

  EventHistoryInputs month;
  month.offeredTypes = all;
  // Each series is optional; emplace() gives it an empty map for the loop below to fill.
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) month.series[s].emplace();
  // Thirty days from 1 to 30 March, each 86,400,000,000 microseconds after the last. The counts
  // are made up but repeatable: day index 1 of series 1 gives (7 + 3) % 7 = 3.
  for (int d = 0; d < 30; ++d)
    for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s)
      (*month.series[s])[ulvi::wire::DateTime{march(1).micros + d * 86'400'000'000LL, true}] =
          static_cast<std::int64_t>((d * 7 + s * 3) % (9 - s * 2));
  EventHistoryInputs week = month;
  for (auto& series : week.series)
    while (series->size() > 6) series->erase(std::prev(series->end()));

  HoursDistributionInputs day;
  day.offeredTypes = all;
  day.utcOffsetSeconds = 3600;
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
    std::vector<std::int64_t> counts(24);
    // Repeatable figures again: hour 10 of series 1 gives (10 * 3 + 5) % 10 = 5.
    for (int h = 0; h < 24; ++h) counts[static_cast<std::size_t>(h)] = (h * (s + 2) + 5) % (11 - s);
    day.series[s] = counts;
  }

  struct Shot {
    std::string name;
    charts::ChartSpec spec;
    double width, height;
  };
  // The number passed to the builders is the window width that selects the layout. The size of the
  // picture is set separately in the list below.
  const auto monthChart = buildEventHistoryChart(month, 1280);
  const auto weekChart = buildEventHistoryChart(week, 1280);
  const auto hoursWide = buildHoursDistributionChart(day, 1280);
  const auto hoursCompact = buildHoursDistributionChart(day, 480);
  for (const auto& shot : std::vector<Shot>{{"event_history_30_days.png", monthChart.spec, 1100, 320},
                                            {"event_history_6_days.png", weekChart.spec, *weekChart.chartWidth, 320},
                                            {"hours_distribution_wide.png", hoursWide.spec, 1100, 320},
                                            {"hours_distribution_compact.png", hoursCompact.spec, 460, 250}}) {
    const auto path = dir / shot.name;
    charts::renderPng(shot.spec, static_cast<int>(shot.width), static_cast<int>(shot.height), path.string());
    // Only shows that a picture of some substance was written; how it looks is left to the eye.
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << shot.name;
  }
}

}  // namespace
}  // namespace tevra::insights
