/*
 * Turns alert statistics into descriptions of two charts, bars per date and lines per hour of the
 * day, without drawing anything. The read functions copy figures and filters out of the stores
 * into plain inputs, the build functions derive from these and the window width the content state,
 * sizes, scale and chart spec, and the diagnostics functions describe the result as log lines.
 * Series are identified throughout by their index in statisticsSeries, so every array of series
 * has to keep that table's order.
 */
#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/i18n/local_time.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"

namespace tevra::insights {

namespace {

constexpr double kYAxisMarginPx = 36;
constexpr double kDateAxisPx = 22;

// Drops any fraction, which loses nothing on the count axis: countScaleFor gives a whole top and a
// whole interval.
std::string wholeNumber(double v) { return std::to_string(static_cast<long long>(v)); }

std::vector<LegendChip> legendOf(const std::vector<int>& shown) {
  std::vector<LegendChip> out;
  for (int i : shown) {
    const auto& s = statisticsSeries()[static_cast<std::size_t>(i)];
    // The chip keeps the index in the series table, not its place in the legend, so it still names
    // the right series when others are hidden.
    out.push_back({i, charts::Color::hex(s.rgb), s.nameKey});
  }
  return out;
}

// Few dates / many dates bounds of the bar width per width class.
std::pair<double, double> barBounds(ChartWidthClass c, bool many) {
  switch (c) {
    case ChartWidthClass::compact:
      return many ? std::pair{4.0, 8.0} : std::pair{12.0, 20.0};
    case ChartWidthClass::medium:
      return many ? std::pair{3.0, 10.0} : std::pair{16.0, 28.0};
    case ChartWidthClass::wide:
      // Leaves the switch for the return below it, so the function also returns a value after the
      // switch. A wide window gives 2 to 8 pixels with many dates and 20 to 35 with few.
      break;
  }
  return many ? std::pair{2.0, 8.0} : std::pair{20.0, 35.0};
}

// A clamp that survives an upper bound below the lower one (a very narrow window): the upper bound wins.
double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

std::string boolText(bool b) { return b ? "true" : "false"; }

// Works for both the vectors of the model and the fixed arrays of the chart. Fewer values than
// asked for are simply listed, and none gives "[]".
template <class Counts>
std::string joined(const Counts& values, std::size_t first) {
  std::string out = "[";
  for (std::size_t i = 0; i < std::min(first, std::size(values)); ++i) {
    if (i) out += ", ";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

}  // namespace

// Each limit belongs to the larger class: 599 is compact, 600 medium, 999 medium and 1000 wide.
ChartWidthClass chartWidthClassFor(double windowWidth) {
  if (windowWidth < 600) return ChartWidthClass::compact;
  if (windowWidth < 1000) return ChartWidthClass::medium;
  return ChartWidthClass::wide;
}

// The order of the entries is a contract: the read functions fill their series in it, and the
// diagnostics print sums 0 to 3 under fixed names. Moving or inserting an entry means changing
// those places too.
const std::array<StatisticsSeries, kStatisticsSeriesCount>& statisticsSeries() {
  static const std::array<StatisticsSeries, kStatisticsSeriesCount> table{{
      {"fall", "fall", 0xF44336, "common.alert.type.fall"},
      {"bedExit", "be", 0x00B2FF, "common.alert.type.bedexit"},
      {"longTermMissing", "ltm", 0xB39DDB, "common.alert.type.longtermmissing"},
      {"noBedReturn", "nbr", 0xFF9800, "common.alert.type.nobedreturn"},
  }};
  return table;
}

// Picks the series to draw, in table order whatever the order of the names. Offered fall, bedExit
// and noBedReturn with noBedReturn and fall selected gives {0, 3}. A selected type that is not
// offered stays out.
std::vector<int> activeAlertTypeIndices(const std::vector<std::string>& offeredTypes,
                                        const std::vector<std::string>& selectedTypes) {
  const auto has = [](const std::vector<std::string>& names, const char* key) {
    return std::find(names.begin(), names.end(), key) != names.end();
  };
  std::vector<int> out;
  for (std::size_t i = 0; i < kStatisticsSeriesCount; ++i) {
    const char* key = statisticsSeries()[i].key;
    if (!has(offeredTypes, key)) continue;
    // An empty selection means no restriction, so every offered type is kept.
    if (!selectedTypes.empty() && !has(selectedTypes, key)) continue;
    out.push_back(static_cast<int>(i));
  }
  return out;
}

// Chooses a whole axis top and tick interval. A highest count of 12 gives top 12 with an interval
// of 3, or 4 on a compact chart; 4 gives top 4 and interval 1. The top need not be a multiple of
// the interval: 13 on a wide chart also gets 3.
CountScale countScaleFor(double maxCount, ChartWidthClass widthClass) {
  CountScale s;
  // With nothing to count the axis still runs from 0 to 5, as a top of 0 would leave it without
  // any height.
  s.top = maxCount > 0 ? std::ceil(maxCount) : 5;
  if (s.top <= 5)
    s.interval = 1;
  else
    s.interval = std::ceil(s.top / (widthClass == ChartWidthClass::compact ? 3 : 5));
  return s;
}

// ---- event history ----

std::string eventHistoryDateLabel(const ulvi::wire::DateTime& key) {
  const auto civil = ulvi::wire::civilTimeOf(key);
  // The year is not shown: 5 February reads "05/02" in any year.
  return fmt::format("{:02}/{:02}", civil.day, civil.month);
}

// Merges the series into one row per date, then works out the layout in a fixed order: group
// spacing, bar width, scale, label step and chart width, since the later sizes depend on the
// earlier ones. The spec is filled last from those results.
EventHistoryChart buildEventHistoryChart(const EventHistoryInputs& inputs, double windowWidth) {
  EventHistoryChart c;
  c.widthClass = chartWidthClassFor(windowWidth);
  const bool compact = c.widthClass == ChartWidthClass::compact;
  c.shown = activeAlertTypeIndices(inputs.offeredTypes, inputs.selectedTypes);
  c.legend = legendOf(c.shown);

  // The union of the keys of the four series, in date order; a date no series holds has no group.
  ulvi::DateCounts keys;
  for (const auto& series : inputs.series)
    if (series)
      for (const auto& entry : *series) keys.emplace(entry.first, 0);
  bool anyCount = false;
  for (const auto& entry : keys) {
    std::array<std::int64_t, kStatisticsSeriesCount> row{};
    for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
      if (!inputs.series[s]) continue;
      // A series without this date keeps the 0 the row was initialised with.
      if (auto it = inputs.series[s]->find(entry.first); it != inputs.series[s]->end()) row[s] = it->second;
      // Looks at all the series, also those not shown, whereas the scale further down follows only
      // the shown ones.
      anyCount = anyCount || row[s] > 0;
    }
    c.rows.push_back(row);
    c.dates.push_back(eventHistoryDateLabel(entry.first));
  }
  // Loading takes precedence, even when there are already counts to draw.
  c.content = inputs.isLoading ? ChartContent::loading : anyCount ? ChartContent::chart : ChartContent::empty;

  const int n = static_cast<int>(c.rows.size());
  const int k = static_cast<int>(c.shown.size());
  c.manyDates = n >= 8;
  // At least one group, so the divisions and widths below work when there are no dates.
  c.groups = std::max(1, n);
  const double g = c.groups;
  c.availableWidth = windowWidth - (compact ? 60 : 120);
  c.groupSpace = compact ? (c.manyDates ? 8 : 20) : (c.manyDates ? 16 : 32);
  // Shares what the gaps leave among all bars. A window of 800 has 680 available; 4 dates with 2
  // series leave 680 - 3 * 32 = 584, so 73 per bar, which the bounds cut to 28. With no shown
  // series the division would be by zero, so 8 stands in.
  const double raw = c.groups * k < 1 ? 8 : (c.availableWidth - (g - 1) * c.groupSpace) / (g * k);
  const auto [lo, hi] = barBounds(c.widthClass, c.manyDates);
  c.barWidth = std::clamp(raw, lo, hi);

  double most = 0;
  for (const auto& row : c.rows)
    for (int s : c.shown) most = std::max(most, static_cast<double>(row[static_cast<std::size_t>(s)]));
  c.scale = countScaleFor(most, c.widthClass);

  const int limit = !c.manyDates ? c.groups : compact ? 8 : 15;
  // Rounds the step up so that no more than limit labels appear. With 20 dates on a compact chart
  // it is (20 + 7) / 8 = 3, which labels dates 0, 3 and so on up to 18, seven in all.
  c.labelStep = limit < c.groups ? (c.groups + limit - 1) / limit : 1;

  c.ownHeading = compact;
  c.chartHeight = compact ? 250 : 320;
  // The width the groups ask for: 4 groups of two 28 pixel bars with a gap of 32 need 4 * 88 + 80
  // = 432.
  const double natural = g * (c.barWidth * k + c.groupSpace) + 80;
  // A compact chart with many dates takes the available width, and with few its lower bound
  // shrinks along with a narrow window. Otherwise few dates get 300 pixels or more, and many dates
  // set no width here, so chartWidth keeps its initial value.
  if (compact)
    c.chartWidth =
        c.manyDates ? c.availableWidth : clampTo(natural, std::min(200.0, c.availableWidth), c.availableWidth);
  else if (!c.manyDates)
    c.chartWidth = clampTo(natural, 300, std::max(300.0, c.availableWidth - 60));

  auto& spec = c.spec;
  spec.grid = false;
  spec.x = charts::Axis{0, 1, 0, nullptr, kDateAxisPx};
  spec.y = charts::Axis{0, c.scale.top, c.scale.interval, wholeNumber, kYAxisMarginPx};
  charts::BarGroups bars;
  // Equal bounds fix the bar at the width computed above, which the chart width was derived from.
  bars.minBarPx = bars.maxBarPx = c.barWidth;
  // Few dates: equal gaps between the groups and at both ends; many: equal room either side of each group.
  bars.spread = c.manyDates ? charts::BarSpread::around : charts::BarSpread::evenly;
  // Each group needs a category even when its label is left out, so skipped ones are blank. The
  // test against n comes first because with no dates there is one group but nothing in c.dates.
  for (int i = 0; i < c.groups; ++i)
    bars.categories.push_back(i < n && i % c.labelStep == 0 ? c.dates[static_cast<std::size_t>(i)] : "");
  for (int s : c.shown) {
    bars.colors.push_back(charts::Color::hex(statisticsSeries()[static_cast<std::size_t>(s)].rgb));
    // Sized by groups and not by n, so a chart without dates still has a zero for its single blank
    // category. Colours and values are added in the same pass and pair up by position.
    std::vector<double> values(static_cast<std::size_t>(c.groups), 0.0);
    for (int i = 0; i < n; ++i)
      values[static_cast<std::size_t>(i)] =
          static_cast<double>(c.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)]);
    bars.values.push_back(std::move(values));
  }
  spec.bars = std::move(bars);
  return c;
}

// ---- hours distribution ----

int wholeOffsetHours(std::int64_t utcOffsetSeconds) { return static_cast<int>(utcOffsetSeconds / 3600); }

// Moves counts from UTC hours to local ones by rotating the day, which keeps their sum. Missing
// input gives 24 zeros, a short list leaves the remaining hours at zero, and entries after the
// 24th are ignored.
HourCounts localHourCounts(const std::optional<std::vector<std::int64_t>>& utcHours, int offsetHours) {
  HourCounts out{};
  if (!utcHours) return out;
  const std::size_t given = std::min<std::size_t>(24, utcHours->size());
  for (std::size_t i = 0; i < given; ++i) {
    // The remainder of a negative number is negative in C++, hence the added 24 and second
    // remainder. Hour 1 with offset -5 gives -4 and then 20; hour 23 with offset 2 gives 1.
    const int local = ((static_cast<int>(i) + offsetHours) % 24 + 24) % 24;
    out[static_cast<std::size_t>(local)] += (*utcHours)[i];
  }
  return out;
}

// Pads to two digits: 7 becomes "07h".
std::string hourLabel(int hour) { return fmt::format("{:02}h", hour); }

HoursDistributionChart buildHoursDistributionChart(const HoursDistributionInputs& inputs, double windowWidth) {
  HoursDistributionChart c;
  c.widthClass = chartWidthClassFor(windowWidth);
  const bool compact = c.widthClass == ChartWidthClass::compact;
  c.shown = activeAlertTypeIndices(inputs.offeredTypes, inputs.selectedTypes);
  c.legend = legendOf(c.shown);
  // Only whole hours shift the chart: 19800 seconds (+5:30) count as 5 and -12600 (-3:30) as -3,
  // the division cutting toward zero.
  const int offset = wholeOffsetHours(inputs.utcOffsetSeconds);
  bool anyCount = false;
  // Converts the hidden series too, since hoursDistributionDiagnostics reports on every entry of
  // c.local.
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
    c.local[s] = localHourCounts(inputs.series[s], offset);
    anyCount = anyCount || std::any_of(c.local[s].begin(), c.local[s].end(), [](std::int64_t v) { return v > 0; });
  }
  c.content = inputs.isLoading ? ChartContent::loading : anyCount ? ChartContent::chart : ChartContent::empty;

  // Only shown series set the scale, so a hidden one with high counts does not flatten the visible
  // lines.
  double most = 0;
  for (int s : c.shown)
    for (auto v : c.local[static_cast<std::size_t>(s)]) most = std::max(most, static_cast<double>(v));
  c.scale = countScaleFor(most, c.widthClass);
  // Labels fall on hours 0, 4 and so on to 20 on a compact chart, and on 0, 2 and so on to 22
  // otherwise.
  c.labelInterval = compact ? 4 : 2;
  c.verticalGrid = !compact;
  c.ownHeading = compact;
  c.chartHeight = compact ? 250 : 320;

  auto& spec = c.spec;
  spec.grid = true;
  spec.verticalGrid = c.verticalGrid;
  spec.gridColor = charts::Color::hex(0xEEEEEE);
  // The axis hands its positions over as doubles, so they are rounded; plain truncation could turn
  // a value just under 4 into 3.
  spec.x = charts::Axis{0, 23, static_cast<double>(c.labelInterval),
                        [](double h) { return hourLabel(static_cast<int>(std::lround(h))); }, kDateAxisPx};
  spec.y = charts::Axis{0, c.scale.top, c.scale.interval, wholeNumber, kYAxisMarginPx};
  for (int s : c.shown) {
    charts::LineSeries line;
    line.color = charts::Color::hex(statisticsSeries()[static_cast<std::size_t>(s)].rgb);
    line.widthPx = 3;
    line.curve = charts::Curve::monotone;
    // Hours without alerts get a point at zero, so each line spans the whole day.
    for (int h = 0; h < 24; ++h)
      line.points.push_back({static_cast<double>(h),
                             static_cast<double>(c.local[static_cast<std::size_t>(s)][static_cast<std::size_t>(h)])});
    spec.lines.push_back(std::move(line));
  }
  return c;
}

// ---- reading the stores ----

namespace {

// These names are compared as text with the keys of statisticsSeries, so a type whose name differs
// from its key is never shown.
std::vector<std::string> offeredNames(const ulvi::AlertFilterStore& filters) {
  std::vector<std::string> out;
  for (const auto& type : filters.defaultAlertTypes()) out.emplace_back(type.name());
  return out;
}

}  // namespace

EventHistoryInputs readEventHistoryInputs(const ulvi::StatisticsStore& statistics,
                                          const ulvi::AlertFilterStore& filters) {
  EventHistoryInputs in;
  in.isLoading = statistics.awaitingFigures();
  // The initialisers follow the table order: fall, bedExit, longTermMissing, noBedReturn. A swap
  // would compile and draw counts in another series' colour.
  in.series = {statistics.filteredFallEventHistory(), statistics.filteredBedExitEventHistory(),
               statistics.filteredLtmEventHistory(), statistics.filteredNbrEventHistory()};
  in.offeredTypes = offeredNames(filters);
  in.selectedTypes = filters.selectedAlertTypes().values();
  return in;
}

HoursDistributionInputs readHoursDistributionInputs(const ulvi::StatisticsStore& statistics,
                                                    const ulvi::AlertFilterStore& filters,
                                                    std::int64_t utcOffsetSeconds) {
  HoursDistributionInputs in;
  in.isLoading = statistics.awaitingFigures();
  // The same table order as in readEventHistoryInputs. The hours stay in UTC here, and the offset
  // travels beside them until the chart is built.
  in.series = {statistics.filteredFallHourlyDistribution(), statistics.filteredBedExitHourlyDistribution(),
               statistics.filteredLtmHourlyDistribution(), statistics.filteredNbrHourlyDistribution()};
  in.offeredTypes = offeredNames(filters);
  in.selectedTypes = filters.selectedAlertTypes().values();
  in.utcOffsetSeconds = utcOffsetSeconds;
  return in;
}

// Gives the offset in force at the present moment; one value serves the whole chart.
std::int64_t machineUtcOffsetSeconds() {
  try {
    return base::i18n::toLocal(base::sys::Clock::current().now()).utcOffsetSeconds;
  } catch (const std::exception&) {
    return 0;  // an instant GLib cannot place: draw on UTC rather than fail the chart
  }
}

// ---- diagnostics ----

std::vector<std::string> eventHistoryDiagnostics(const ulvi::StatisticsStore& statistics,
                                                 const EventHistoryInputs& inputs, const EventHistoryChart& chart) {
  // Kept in a local for the whole function, because graph and history are plain pointers into it.
  // Each is null when its level is absent.
  const auto model = statistics.statistics();
  const auto* graph = model && model->graphData ? &*model->graphData : nullptr;
  const auto* history = graph && graph->eventHistory ? &*graph->eventHistory : nullptr;
  // Summed from the chart's own rows, so that the line of graph totals can be compared with the
  // store's totals logged after it.
  std::array<std::int64_t, kStatisticsSeriesCount> sums{};
  for (const auto& row : chart.rows)
    for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) sums[s] += row[s];
  std::vector<std::string> out{
      "(STAT) 🔍 Event History Chart Debug:",
      "(STAT)   - isLoading: " + boolText(inputs.isLoading),
      "(STAT)   - graphData: " + boolText(graph != nullptr),
      "(STAT)   - eventHistory: " + boolText(history != nullptr),
      "(STAT)   - dates count: " + std::to_string(chart.dates.size()),
      "(STAT)   - eventData count: " + std::to_string(chart.rows.size()),
      fmt::format("(STAT) 📊 Graph Totals: Fall={}, BE={}, LTM={}, NBR={}", sums[0], sums[1], sums[2], sums[3]),
      fmt::format("(STAT) 📊 Store Totals: Fall={}, BE={}, LTM={}, NBR={}", statistics.totalFalls(),
                  statistics.totalBedExits(), statistics.totalLongTermMissing(), statistics.totalNoBedReturn())};
  // Without a history the report ends after the eight general lines.
  if (!history) return out;
  const auto size = [](const std::optional<ulvi::DateCounts>& m) { return m ? m->size() : 0; };
  out.push_back("(STAT)   - fall data: " + std::to_string(size(history->fall)) + " entries");
  out.push_back("(STAT)   - be data: " + std::to_string(size(history->be)) + " entries");
  out.push_back("(STAT)   - ltm data: " + std::to_string(size(history->ltm)) + " entries");
  out.push_back("(STAT)   - nbr data: " + std::to_string(size(history->nbr)) + " entries");
  // Logs the first three dates of a series and the total of all its dates. An absent or empty map
  // logs nothing.
  const auto sample = [&](const char* name, const std::optional<ulvi::DateCounts>& m) {
    if (!m || m->empty()) return;
    std::string list = "[";
    std::int64_t total = 0;
    int taken = 0;
    for (const auto& [date, count] : *m) {
      total += count;
      // Skips the listing but not the loop, as the total above still needs the remaining entries.
      if (taken >= 3) continue;
      // The counter is zero for the first entry only, so a comma precedes each later one. The
      // closing bracket comes from the format string below.
      list += (taken++ ? ", " : "") + ulvi::wire::formatDateTime(date) + ": " + std::to_string(count);
    }
    out.push_back(fmt::format("(STAT)   - {} sample: {}]", name, list));
    out.push_back(fmt::format("(STAT)   - {} total from eventHistory map: {}", name, total));
  };
  sample("fall", history->fall);
  sample("be", history->be);
  return out;
}

std::vector<std::string> hoursDistributionDiagnostics(const ulvi::StatisticsStore& statistics,
                                                      const HoursDistributionChart& chart) {
  const auto model = statistics.statistics();
  const auto* graph = model && model->graphData ? &*model->graphData : nullptr;
  // Like graph, a pointer into model, which therefore has to stay in scope until the function
  // ends.
  const auto* hourly = graph && graph->hourlyDistribution ? &*graph->hourlyDistribution : nullptr;
  std::vector<std::string> out{
      "🔍 Hours Distribution Chart Debug:",
      "  - isLoading: " + boolText(chart.content == ChartContent::loading),
      "  - graphData: " + boolText(graph != nullptr),
      "  - hourlyDistribution: " + boolText(hourly != nullptr),
  };
  // The first five UTC and local hours are logged for the same two series, so the shift between
  // them can be read off. Indices 0 and 1 are fall and bedExit in the series table.
  if (hourly) {
    const std::vector<std::int64_t> none;
    out.push_back("  - UTC fall sample: " + joined(hourly->fall ? *hourly->fall : none, 5));
    out.push_back("  - UTC be sample: " + joined(hourly->be ? *hourly->be : none, 5));
    out.push_back("  - Local fall sample: " + joined(chart.local[0], 5));
    out.push_back("  - Local be sample: " + joined(chart.local[1], 5));
  }
  std::array<std::int64_t, kStatisticsSeriesCount> sums{};
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
    const auto nonZero = std::count_if(chart.local[s].begin(), chart.local[s].end(), [](auto v) { return v != 0; });
    out.push_back(fmt::format("  - {} data: {} non-zero values", statisticsSeries()[s].shortKey, nonZero));
    // The typed zero makes the sum run in 64 bits; a plain 0 would make it an int.
    sums[s] = std::accumulate(chart.local[s].begin(), chart.local[s].end(), std::int64_t{0});
  }
  out.push_back(
      fmt::format("📊 Hours Distribution Totals: Fall={}, BE={}, LTM={}, NBR={}", sums[0], sums[1], sums[2], sums[3]));
  return out;
}

}  // namespace tevra::insights
