/*
 * Checks the computation behind two statistics charts: event counts per date drawn as grouped
 * bars, and counts per hour drawn as lines. Both take four series at fixed indices, show those
 * whose type is offered and selected, and derive sizes, label steps and axis intervals from the
 * window width. Several tests also pass the resulting spec through charts::layout to count the
 * bars, labels and grid lines that come out.
 */
#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::insights {
namespace {

// This order is not the order of the series: index 0 holds falls, 1 bed exits, 2 longTermMissing
// and 3 noBedReturn.
const std::vector<std::string> kAllTypes{"bedExit", "fall", "longTermMissing", "noBedReturn"};

ulvi::wire::DateTime day(int month, int dayOfMonth) {
  return ulvi::wire::dateTimeOf({2026, month, dayOfMonth, 0, 0, 0, 0}, true);
}

// `n` consecutive dates from 1 March with falls 1, 2, 3 ... and bed exits 2 each, for an organization that
// offers these two types only.
EventHistoryInputs days(int n) {
  EventHistoryInputs in;
  in.offeredTypes = {"bedExit", "fall"};
  // Makes the first two series present, though still empty; the other two stay absent, which is
  // not the same as holding zeros.
  in.series[0].emplace();
  in.series[1].emplace();
  for (int i = 0; i < n; ++i) {
    // One day is 86,400,000,000 microseconds, so i = 2 gives midnight of 3 March.
    const auto key = ulvi::wire::DateTime{day(3, 1).micros + i * 86'400'000'000LL, true};
    (*in.series[0])[key] = i + 1;
    (*in.series[1])[key] = 2;
  }
  return in;
}

std::vector<std::string> drawnLabels(const charts::ChartSpec& spec, double width, double height) {
  std::vector<std::string> out;
  // Date and hour labels are told apart from the value axis by their top centre anchor. Blank
  // ones, left by the label step, are dropped.
  for (const auto& l : charts::layout(spec, width, height).labels)
    if (l.anchor == charts::Anchor::topCenter && !l.text.empty()) out.push_back(l.text);
  return out;
}

// Many dates begin at 8: on a wide window the gap then drops from 32 to 16 and the widest bar from
// 35 to 8. With 20 dates the formula gives (1160 - 19 x 16) / 40 = 21.4, which is cut to 8 as
// well.
TEST(EventHistoryChartModel, FewAndManyDatesSetBarWidthsSpacingAndLabels) {
  struct Case {
    int dates;
    double window;
    bool many;
    double space, bar;
    int step;
  };
  // Wide, 2 series: W = 1160. Few: (1160 - 6 x 32) / 14 = 69 -> 35; many: (1160 - 7 x 16) / 16 = 65.5 -> 8.
  // Compact at 500 px: W = 440, 20 dates: (440 - 19 x 8) / 40 = 7.2; 8 labels at most -> step 3.
  for (const auto& c : std::vector<Case>{{7, 1280, false, 32, 35, 1},
                                         {8, 1280, true, 16, 8, 1},
                                         {20, 1280, true, 16, 8, 2},
                                         {20, 500, true, 8, 7.2, 3},
                                         {3, 800, false, 32, 28, 1}}) {
    SCOPED_TRACE(std::to_string(c.dates) + " dates at " + std::to_string(c.window));
    const auto chart = buildEventHistoryChart(days(c.dates), c.window);
    EXPECT_EQ(chart.content, ChartContent::chart);
    EXPECT_EQ(chart.manyDates, c.many);
    EXPECT_EQ(chart.groupSpace, c.space);
    // The compact row expects 7.2, which has no exact binary form, so the comparison allows for
    // rounding.
    EXPECT_DOUBLE_EQ(chart.barWidth, c.bar);
    EXPECT_EQ(chart.labelStep, c.step);
    EXPECT_EQ(chart.spec.bars->spread, c.many ? charts::BarSpread::around : charts::BarSpread::evenly);
    // Skipped labels stay in the list as empty strings, so category i still belongs to date i.
    // With step 3 the dates 0, 3, 6 and so on carry text.
    ASSERT_EQ(chart.spec.bars->categories.size(), static_cast<std::size_t>(c.dates));
    for (int i = 0; i < c.dates; ++i)
      EXPECT_EQ(chart.spec.bars->categories[static_cast<std::size_t>(i)].empty(), i % c.step != 0) << i;
  }
}

TEST(EventHistoryChartModel, TwentyDatesOnAWideWindowLabelEveryOtherGroupFromTheFirst) {
  // At 1280 px the row is 1160 wide, the width used for the layouts below; 20 dates with step 2
  // leave ten labels.
  const auto chart = buildEventHistoryChart(days(20), 1280);
  const auto labels = drawnLabels(chart.spec, 1160, chart.chartHeight);
  EXPECT_EQ(labels, (std::vector<std::string>{"01/03", "03/03", "05/03", "07/03", "09/03", "11/03", "13/03", "15/03",
                                              "17/03", "19/03"}));
  EXPECT_FALSE(chart.chartWidth.has_value());  // many dates fill the row
  // 40 bars, each exactly the computed width.
  const auto frame = charts::layout(chart.spec, 1160, chart.chartHeight);
  // 20 dates times the 2 offered series.
  ASSERT_EQ(frame.bars.size(), 40u);
  for (const auto& b : frame.bars) EXPECT_DOUBLE_EQ(b.rect.w, 8);
}

TEST(EventHistoryChartModel, RowsDatesAndScaleFollowTheUnionOfKeys) {
  EventHistoryInputs in;
  in.offeredTypes = kAllTypes;
  in.series[0] = ulvi::DateCounts{{day(3, 5), 3}};
  in.series[1] = ulvi::DateCounts{{day(3, 2), 7}, {day(3, 5), 1}};  // 2 March only in the bed exits
  // Series 2 is offered but absent: it counts as 0 in each row and still gets its bar and its
  // legend entry.
  in.series[3] = ulvi::DateCounts{{day(3, 9), 12}};
  const auto chart = buildEventHistoryChart(in, 1280);
  EXPECT_EQ(chart.dates, (std::vector<std::string>{"02/03", "05/03", "09/03"}));
  ASSERT_EQ(chart.rows.size(), 3u);
  // The columns follow the series indices, so the 7 bed exits of 2 March stand in column 1.
  EXPECT_EQ(chart.rows[0], (std::array<std::int64_t, 4>{0, 7, 0, 0}));
  EXPECT_EQ(chart.rows[1], (std::array<std::int64_t, 4>{3, 1, 0, 0}));
  EXPECT_EQ(chart.rows[2], (std::array<std::int64_t, 4>{0, 0, 0, 12}));
  EXPECT_EQ(chart.scale.top, 12);
  EXPECT_EQ(chart.scale.interval, 3);  // ceil(12 / 5)
  // Few dates: G x (B x k + S) + 80 = 3 x (35 x 4 + 32) + 80 = 596, inside 300 .. W - 60.
  EXPECT_EQ(chart.chartWidth, 596);
  EXPECT_EQ(chart.legend.size(), 4u);
  EXPECT_FALSE(chart.ownHeading);
}

TEST(EventHistoryChartModel, ShownSeriesFollowTheOfferedAndSelectedTypes) {
  // Only falls selected while only bed exits are counted: the data are present, one zero bar per group.
  auto bedExitsOnly = days(3);
  bedExitsOnly.series[0].reset();
  bedExitsOnly.selectedTypes = {"fall"};
  const auto fallOnly = buildEventHistoryChart(bedExitsOnly, 1280);
  EXPECT_EQ(fallOnly.content, ChartContent::chart);
  // The result holds series indices, and falls are index 0 although they come second in the
  // offered types.
  EXPECT_EQ(fallOnly.shown, std::vector<int>{0});
  ASSERT_EQ(fallOnly.spec.bars->values.size(), 1u);
  EXPECT_EQ(fallOnly.spec.bars->values[0], (std::vector<double>{0, 0, 0}));
  // The highest shown count is 0, so the axis falls back to 5. The hidden bed exits of 2 per day
  // play no part.
  EXPECT_EQ(fallOnly.scale.top, 5);
  ASSERT_EQ(fallOnly.legend.size(), 1u);
  EXPECT_EQ(fallOnly.legend[0].color, charts::Color::hex(0xF44336));

  // A type the organization does not offer: nothing shown, no bars, empty legend, top 5.
  auto foreign = days(3);
  foreign.offeredTypes = {"bedExit", "fall"};
  foreign.selectedTypes = {"noBedReturn"};
  // Selected and offered types have nothing in common here, but the content stays a chart because
  // the series do hold counts.
  const auto none = buildEventHistoryChart(foreign, 1280);
  EXPECT_EQ(none.content, ChartContent::chart);
  EXPECT_TRUE(none.shown.empty());
  EXPECT_TRUE(none.legend.empty());
  EXPECT_EQ(none.scale.top, 5);
  EXPECT_TRUE(charts::layout(none.spec, 600, 320).bars.empty());

  // An organization without the core server's types never shows them.
  EXPECT_EQ(activeAlertTypeIndices({"bedExit", "fall"}, {}), (std::vector<int>{0, 1}));
  // The result is in index order, not in the order of selection. The empty selection in the check
  // before it stands for every offered type.
  EXPECT_EQ(activeAlertTypeIndices(kAllTypes, {"noBedReturn", "bedExit"}), (std::vector<int>{1, 3}));
}

TEST(EventHistoryChartModel, LoadingAndEmptyViews) {
  auto zeros = days(4);
  for (auto& series : zeros.series)
    if (series)
      for (auto& [key, count] : *series) count = 0;
  // Four dates are present, but zeros alone are treated like no data.
  EXPECT_EQ(buildEventHistoryChart(zeros, 1280).content, ChartContent::empty);
  EXPECT_EQ(buildEventHistoryChart(EventHistoryInputs{}, 1280).content, ChartContent::empty);
  auto reloading = days(4);
  reloading.isLoading = true;
  // Loading wins even when counts are already there.
  EXPECT_EQ(buildEventHistoryChart(reloading, 1280).content, ChartContent::loading);
}

TEST(EventHistoryChartModel, CompactWindowRepeatsTheHeadingAndBoundsTheWidth) {
  const auto narrow = buildEventHistoryChart(days(2), 400);
  EXPECT_TRUE(narrow.ownHeading);
  EXPECT_EQ(narrow.chartHeight, 250);
  // W = 340; 2 x (20 x 2 + 20) + 80 = 200.
  EXPECT_EQ(narrow.chartWidth, 200);
  // Narrower than 260 px: W is below 200 and the chart takes W.
  EXPECT_EQ(buildEventHistoryChart(days(2), 240).chartWidth, 180);
  // Twelve dates take the whole row: W = 400 - 60 = 340.
  EXPECT_EQ(buildEventHistoryChart(days(12), 400).chartWidth, 340);
}

TEST(ChartScale, WholeCountsWithAStepPerWidthClass) {
  struct Case {
    double most;
    ChartWidthClass widthClass;
    double top, interval;
  };
  // The top is the highest count rounded up, or 5 for zero. The interval is the top divided by 5,
  // or by 3 on a compact window, rounded up: 7 gives ceil(7 / 5) = 2 on a wide one and ceil(7 / 3)
  // = 3 on a compact one.
  for (const auto& c : std::vector<Case>{{0, ChartWidthClass::wide, 5, 1},
                                         {5, ChartWidthClass::wide, 5, 1},
                                         {2.5, ChartWidthClass::medium, 3, 1},
                                         {7, ChartWidthClass::wide, 7, 2},
                                         {7, ChartWidthClass::compact, 7, 3},
                                         {100, ChartWidthClass::medium, 100, 20}}) {
    const auto s = countScaleFor(c.most, c.widthClass);
    EXPECT_EQ(s.top, c.top) << c.most;
    EXPECT_EQ(s.interval, c.interval) << c.most;
  }
  EXPECT_EQ(chartWidthClassFor(599), ChartWidthClass::compact);
  // The limits 600 and 1000 belong to the larger class.
  EXPECT_EQ(chartWidthClassFor(600), ChartWidthClass::medium);
  EXPECT_EQ(chartWidthClassFor(1000), ChartWidthClass::wide);
}

// ---- hours ----

std::vector<std::int64_t> oneAt(int utcHour, std::int64_t count = 1) {
  std::vector<std::int64_t> hours(24, 0);
  // Used as an index into 24 entries, so utcHour has to be 0 to 23.
  hours[static_cast<std::size_t>(utcHour)] = count;
  return hours;
}

TEST(HoursDistributionChartModel, UtcHoursMoveToTheLocalClockByWholeHours) {
  struct Case {
    std::int64_t offsetSeconds;
    int utcHour, localHour;
  };
  // The shift wraps in both directions: 23 + 2 = 25 gives 1, and 3 - 5 = -2 gives 22. Half hours
  // are cut toward zero, so -3.5 hours become -3 and UTC 1 lands on 22; rounding down to -4 would
  // give 21.
  for (const auto& c : std::vector<Case>{{2 * 3600, 23, 1},
                                         {2 * 3600, 0, 2},
                                         {2 * 3600, 22, 0},
                                         {-5 * 3600, 3, 22},
                                         {5 * 3600 + 1800, 0, 5},
                                         {-(3 * 3600 + 1800), 1, 22},
                                         {0, 13, 13}}) {
    SCOPED_TRACE(std::to_string(c.offsetSeconds) + " s, UTC " + std::to_string(c.utcHour));
    const auto local = localHourCounts(oneAt(c.utcHour, 4), wholeOffsetHours(c.offsetSeconds));
    // Checks all 24 hours, so a count that is doubled or left behind at its UTC hour fails too.
    for (int h = 0; h < 24; ++h) EXPECT_EQ(local[static_cast<std::size_t>(h)], h == c.localHour ? 4 : 0) << h;
  }
  EXPECT_EQ(wholeOffsetHours(5 * 3600 + 1800), 5);
  EXPECT_EQ(wholeOffsetHours(-(3 * 3600 + 1800)), -3);
}

TEST(HoursDistributionChartModel, ShortLongAndAbsentStoreLists) {
  std::vector<std::int64_t> twelve(12, 1);
  std::vector<std::int64_t> thirty(30, 1);
  thirty[0] = 5;
  const auto fromTwelve = localHourCounts(twelve, 0);
  // A list of 12 fills hours 0 to 11 and the remaining hours read as 0.
  for (int h = 0; h < 24; ++h) EXPECT_EQ(fromTwelve[static_cast<std::size_t>(h)], h < 12 ? 1 : 0) << h;
  // Only the first 24 count: hours 24 .. 29 do not wrap onto 0 .. 5.
  const auto fromThirty = localHourCounts(thirty, 0);
  // Wrapping would add the entry for hour 24 and give 6 here, and 2 at hour 5.
  EXPECT_EQ(fromThirty[0], 5);
  EXPECT_EQ(fromThirty[5], 1);
  // An absent list and an empty one both give 24 zeros, whatever the offset.
  EXPECT_EQ(localHourCounts(std::nullopt, 2), HourCounts{});
  EXPECT_EQ(localHourCounts(std::vector<std::int64_t>{}, 2), HourCounts{});
}

TEST(HoursDistributionChartModel, CurvesScaleAndAxesPerWidthClass) {
  HoursDistributionInputs in;
  in.offeredTypes = kAllTypes;
  // Two hours ahead of UTC: the 9 falls at UTC 23 move to 01h and the 3 counts at UTC 10 to 12h.
  in.utcOffsetSeconds = 2 * 3600;
  in.series[0] = oneAt(23, 9);
  in.series[2] = oneAt(10, 3);
  const auto wide = buildHoursDistributionChart(in, 1280);
  EXPECT_EQ(wide.content, ChartContent::chart);
  EXPECT_EQ(wide.shown, (std::vector<int>{0, 1, 2, 3}));
  // Offered types without counts still get a line, so there are four although two series hold
  // data.
  ASSERT_EQ(wide.spec.lines.size(), 4u);
  EXPECT_EQ(wide.spec.lines[0].points[1].y, 9);  // UTC 23 at 01h
  EXPECT_EQ(wide.spec.lines[0].curve, charts::Curve::monotone);
  EXPECT_EQ(wide.spec.lines[0].widthPx, 3);
  EXPECT_EQ(wide.scale.top, 9);
  // ceil(9 / 5) = 2.
  EXPECT_EQ(wide.scale.interval, 2);
  const auto wideFrame = charts::layout(wide.spec, 1100, wide.chartHeight);
  EXPECT_EQ(drawnLabels(wide.spec, 1100, wide.chartHeight).size(), 12u);  // 00h, 02h .. 22h
  const auto vertical = [](const charts::Frame& f) {
    // A grid segment is vertical when both ends share the same x. The wide chart has one per
    // labelled hour, the compact chart none.
    return std::count_if(f.grid.begin(), f.grid.end(), [](const charts::Segment& s) { return s.from.x == s.to.x; });
  };
  EXPECT_EQ(vertical(wideFrame), 12);

  const auto compact = buildHoursDistributionChart(in, 480);
  EXPECT_TRUE(compact.ownHeading);
  EXPECT_EQ(compact.chartHeight, 250);
  // A compact chart labels every fourth hour, which leaves six.
  EXPECT_EQ(drawnLabels(compact.spec, 460, 250), (std::vector<std::string>{"00h", "04h", "08h", "12h", "16h", "20h"}));
  EXPECT_EQ(vertical(charts::layout(compact.spec, 460, 250)), 0);
  EXPECT_EQ(compact.scale.interval, 3);  // ceil(9 / 3)
}

TEST(HoursDistributionChartModel, HiddenSeriesAndEmptyOrLoading) {
  HoursDistributionInputs in;
  in.offeredTypes = kAllTypes;
  in.selectedTypes = {"fall"};
  in.series[1] = oneAt(4, 6);  // counts only in a series that is not shown
  const auto flat = buildHoursDistributionChart(in, 1280);
  EXPECT_EQ(flat.content, ChartContent::chart);
  ASSERT_EQ(flat.spec.lines.size(), 1u);
  for (const auto& p : flat.spec.lines[0].points) EXPECT_EQ(p.y, 0);
  // The hidden series reaches 6 but does not raise the axis: the shown falls are all 0, which
  // gives the fallback of 5.
  EXPECT_EQ(flat.scale.top, 5);

  in.selectedTypes = {"unknown"};
  const auto none = buildHoursDistributionChart(in, 1280);
  EXPECT_TRUE(none.spec.lines.empty());
  EXPECT_TRUE(none.legend.empty());
  EXPECT_EQ(none.scale.top, 5);

  // The selection still matches no type, yet the content changes from chart to empty: what counts
  // is whether any series holds a count, shown or not.
  in.series[1] = std::vector<std::int64_t>(24, 0);
  EXPECT_EQ(buildHoursDistributionChart(in, 1280).content, ChartContent::empty);
  // The same zero counts now give the loading view, so loading is decided ahead of empty.
  in.isLoading = true;
  EXPECT_EQ(buildHoursDistributionChart(in, 1280).content, ChartContent::loading);
}

}  // namespace
}  // namespace tevra::insights
