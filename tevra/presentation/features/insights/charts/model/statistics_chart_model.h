#pragma once

// The two charts of the statistics screen as plain values: the event history (grouped bars, one group per
// date) and the hours distribution (one monotone curve of 24 local hours per alert type). Each is computed
// from a snapshot of what it reads of StatisticsStore and AlertFilterStore and from the window's width, so
// the whole layout (what is shown, bar widths, label steps, y scale, chart size, legend) is tested headless
// and the views only place what comes out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/domain/alert/models/statistics_model.h"
#include "ulvi_common/presentation/charts/chart_geometry.h"

namespace ulvi {
class AlertFilterStore;
class StatisticsStore;
}  // namespace ulvi

namespace tevra::insights {

// Window width classes: compact below 600 logical px, medium below 1000, wide from 1000.
enum class ChartWidthClass { compact, medium, wide };
ChartWidthClass chartWidthClassFor(double windowWidth);

// The four series in their fixed order (bars in a group, curves, legend chips).
struct StatisticsSeries {
  const char* key;       // alert-type name: "fall", "bedExit", "longTermMissing", "noBedReturn"
  const char* shortKey;  // the hour series' key: "fall", "be", "ltm", "nbr"
  std::uint32_t rgb;
  const char* nameKey;  // the legend text's translation key
};
inline constexpr std::size_t kStatisticsSeriesCount = 4;
const std::array<StatisticsSeries, kStatisticsSeriesCount>& statisticsSeries();

// The shown series: offered by the organization and, when some types are selected, selected. Ascending.
std::vector<int> activeAlertTypeIndices(const std::vector<std::string>& offeredTypes,
                                        const std::vector<std::string>& selectedTypes);

enum class ChartContent { loading, empty, chart };

struct LegendChip {
  int series = 0;
  charts::Color color;
  std::string nameKey;
};

// Whole-count y scale from 0: top ceil(max) (5 when nothing is above 0), labels every 1 up to a top of 5,
// else every ceil(top / 3) in the compact class and ceil(top / 5) otherwise.
struct CountScale {
  double top = 5;
  double interval = 1;
};
CountScale countScaleFor(double maxCount, ChartWidthClass widthClass);

// ---- event history ----

struct EventHistoryInputs {
  bool isLoading = false;
  std::array<std::optional<ulvi::DateCounts>, kStatisticsSeriesCount> series;
  std::vector<std::string> offeredTypes;
  std::vector<std::string> selectedTypes;
  bool operator==(const EventHistoryInputs&) const = default;
};

struct EventHistoryChart {
  ChartContent content = ChartContent::empty;
  ChartWidthClass widthClass = ChartWidthClass::wide;
  std::vector<std::string> dates;                                      // "dd/MM", one per group
  std::vector<std::array<std::int64_t, kStatisticsSeriesCount>> rows;  // counts in series order
  std::vector<int> shown;                                              // series drawn
  bool manyDates = false;                                              // 8 dates or more
  int groups = 1;                                                      // at least 1
  double availableWidth = 0;                                           // W
  double groupSpace = 0;                                               // S
  double barWidth = 0;                                                 // B
  int labelStep = 1;
  CountScale scale;
  double chartHeight = 320;
  // Few dates: the chart's own width; many dates: none (it fills the room it has).
  std::optional<double> chartWidth;
  // The compact class repeats the card's title above the chart; the others show the y-axis title beside it.
  bool ownHeading = false;
  charts::ChartSpec spec;
  std::vector<LegendChip> legend;
};

EventHistoryChart buildEventHistoryChart(const EventHistoryInputs& inputs, double windowWidth);
// Day and month as the key holds them, two digits each: 5 March is "05/03".
std::string eventHistoryDateLabel(const ulvi::wire::DateTime& key);

// ---- hours distribution ----

using HourCounts = std::array<std::int64_t, 24>;

struct HoursDistributionInputs {
  bool isLoading = false;
  // Counts by UTC hour (index 0 = 00:00-00:59 UTC).
  std::array<std::optional<std::vector<std::int64_t>>, kStatisticsSeriesCount> series;
  std::vector<std::string> offeredTypes;
  std::vector<std::string> selectedTypes;
  // The machine's offset from UTC now, in seconds.
  std::int64_t utcOffsetSeconds = 0;
  bool operator==(const HoursDistributionInputs&) const = default;
};

// Whole hours of an offset, truncated toward zero: +05:30 gives 5, -03:30 gives -3.
int wholeOffsetHours(std::int64_t utcOffsetSeconds);
// A UTC hour list on the local clock: padded with zeros to 24, entries past 23 ignored, UTC hour i moved to
// (i + offsetHours) mod 24. Absent or empty gives zeros.
HourCounts localHourCounts(const std::optional<std::vector<std::int64_t>>& utcHours, int offsetHours);

struct HoursDistributionChart {
  ChartContent content = ChartContent::empty;
  ChartWidthClass widthClass = ChartWidthClass::wide;
  std::array<HourCounts, kStatisticsSeriesCount> local{};
  std::vector<int> shown;
  CountScale scale;
  int labelInterval = 2;     // hours between labels: 2, or 4 in the compact class
  bool verticalGrid = true;  // every 2 h, not in the compact class
  double chartHeight = 320;
  bool ownHeading = false;
  charts::ChartSpec spec;
  std::vector<LegendChip> legend;
};

HoursDistributionChart buildHoursDistributionChart(const HoursDistributionInputs& inputs, double windowWidth);
// "00h" .. "23h".
std::string hourLabel(int hour);

// ---- reading the stores (tracked when called inside a reaction) ----

EventHistoryInputs readEventHistoryInputs(const ulvi::StatisticsStore& statistics,
                                          const ulvi::AlertFilterStore& filters);
// `utcOffsetSeconds`: the machine's offset at the time of the read.
HoursDistributionInputs readHoursDistributionInputs(const ulvi::StatisticsStore& statistics,
                                                    const ulvi::AlertFilterStore& filters,
                                                    std::int64_t utcOffsetSeconds);
// The machine's current offset from UTC (the wall clock's now in the local zone).
std::int64_t machineUtcOffsetSeconds();

// The debug lines each chart writes on every build (printed only when debug printing is on).
std::vector<std::string> eventHistoryDiagnostics(const ulvi::StatisticsStore& statistics,
                                                 const EventHistoryInputs& inputs, const EventHistoryChart& chart);
std::vector<std::string> hoursDistributionDiagnostics(const ulvi::StatisticsStore& statistics,
                                                      const HoursDistributionChart& chart);

}  // namespace tevra::insights
