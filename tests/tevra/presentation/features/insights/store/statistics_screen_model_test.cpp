// The statistics screen's headless rules: the presets' whole days in Brussels time, the tile widths and the
// tooltip corner, and the room table's rows (matching, merging, the fall rate) and sort.
#include "tevra/presentation/features/insights/store/statistics_screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/i18n/local_time.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::insights {
namespace {

constexpr std::string_view kStatsZone = "Europe/Brussels";

TEST(StatisticsRangeTest, PresetsEndAtTheLastSecondOfTheirDay) {
  const auto now = base::i18n::fromLocal(2026, 3, 2, 10, 0, 0, kStatsZone);  // a Monday
  const auto week = statisticsRangeForLabel("This week", now, kStatsZone);
  ASSERT_TRUE(week);
  EXPECT_EQ(week->start, base::i18n::fromLocal(2026, 3, 2, 0, 0, 0, kStatsZone));
  EXPECT_EQ(week->end, base::i18n::fromLocal(2026, 3, 2, 23, 59, 59, kStatsZone));
  const auto seven = statisticsRangeForLabel("Last 7 days", now, kStatsZone);
  ASSERT_TRUE(seven);
  EXPECT_EQ(base::i18n::toLocal(seven->end, kStatsZone).hour, 23);
  EXPECT_FALSE(statisticsRangeForLabel("Custom", now, kStatsZone));
}

TEST(StatisticsRangeTest, SummaryNamesTodayYesterdayAndTheScope) {
  const auto now = base::i18n::fromLocal(2026, 3, 2, 10, 0, 0, kStatsZone);
  EXPECT_EQ(statisticsBoundText(base::i18n::fromLocal(2026, 3, 2, 23, 59, 59, kStatsZone), now, kStatsZone),
            ulvi::tr("common.today"));
  EXPECT_EQ(statisticsBoundText(base::i18n::fromLocal(2026, 3, 1, 0, 0, 0, kStatsZone), now, kStatsZone),
            ulvi::tr("common.yesterday"));
  EXPECT_EQ(statisticsBoundText(base::i18n::fromLocal(2026, 2, 28, 12, 0, 0, kStatsZone), now, kStatsZone),
            "28/02/2026");
  EXPECT_EQ(statisticsScopeText({}), ulvi::tr("insights.statistics.all_roomsets"));
  EXPECT_EQ(statisticsScopeText({"Aile Nord"}), "Aile Nord");
  EXPECT_EQ(statisticsScopeText({"A", "B", "C"}), "3 " + ulvi::tr("tevra.roomsets"));
}

TEST(StatisticsLayoutTest, TileWidthsAndTooltipCorner) {
  EXPECT_EQ(infoTileMaxWidth(1000, 2), 496);
  EXPECT_EQ(infoTileMaxWidth(1000, 6), 280);
  EXPECT_EQ(infoTileMaxWidth(1000, 1), 500);  // one tile takes at most half
  // 100 px from the right edge of 1280: the card's left edge at 1280 - 250.
  EXPECT_EQ(statisticsTooltipCorner(1180, 300, 1280, 800), (TooltipCorner{1030, 292}));
  // Near the bottom: the top 120 px above the edge.
  EXPECT_EQ(statisticsTooltipCorner(200, 790, 1280, 800), (TooltipCorner{192, 680}));
}

// Rooms that the table links to; never dereferenced by the rules.
std::shared_ptr<ulvi::ObservableRoom> statsRoomHandle(int i) {
  static char storage[8];
  return {std::shared_ptr<void>(), reinterpret_cast<ulvi::ObservableRoom*>(&storage[i])};
}

ulvi::RoomAlertsModel statsEntry(std::optional<std::string> oid, std::optional<std::string> name, std::string unit,
                                 std::int64_t falls, std::optional<ulvi::TimeData> rate = {}, std::int64_t be = 0) {
  return {.roomOid = std::move(oid),
          .roomName = std::move(name),
          .roomsetLabel = std::move(unit),
          .estimatedFallsCount = falls,
          .fallRate = rate,
          .totalBEAlerts = be};
}

ulvi::TimeData statsSeconds(std::int64_t s) {
  return {.days = s / 86'400, .hours = s % 86'400 / 3'600, .minutes = s % 3'600 / 60};
}

RoomRowsInput statsTwoUnits() {
  RoomRowsInput in;
  in.careUnits = {std::string("Nord"), std::string("Sud"), std::string("_Stock"), std::nullopt};
  in.selectedRoomsets = {"Nord", "Sud", "_Stock"};
  in.unknownRoomName = "?";
  return in;
}

TEST(RoomRowsTest, SameLabelInTwoCareUnitsMergesIntoOneLinkedRow) {
  auto in = statsTwoUnits();
  in.rooms = {{"r1", "101", "h1", "Nord", statsRoomHandle(1)}, {"r2", "101", "h2", "Sud", statsRoomHandle(2)}};
  in.entries = {statsEntry("r1", "h1", "Nord", 3, statsSeconds(10'000), 1),
                statsEntry("r2", "h2", "Sud", 2, statsSeconds(40'000), 4)};
  const auto rows = buildCompleteRoomList(in);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].isGrouped);
  EXPECT_EQ(rows[0].fallCount, 5);
  EXPECT_EQ(rows[0].bedExitCount, 5);
  // Weights 2 and 1: (2 x 9,960 + 39,960) / 3 with the entries' whole minutes.
  EXPECT_EQ(rows[0].fallRateSeconds, (2 * 9'960 + 39'960) / 3);
  EXPECT_EQ(rows[0].room, statsRoomHandle(2));
  EXPECT_EQ(rows[0].roomOid, "r2");
}

TEST(RoomRowsTest, WeightedFallRateText) {
  RoomStatisticsDisplayModel a{.label = "101", .fallCount = 3, .fallRateSeconds = 10'000};
  RoomStatisticsDisplayModel b{.label = "101", .fallCount = 2, .fallRateSeconds = 40'000};
  RoomStatisticsDisplayModel c{.label = "101", .fallCount = 1, .fallRateSeconds = 999'999};  // no interval
  const auto rows = groupRoomsByLabel({a, b, c});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fallRateSeconds, 20'000);
  EXPECT_EQ(rows[0].fallRateText, "5 " + ulvi::tr("common.hours") + " 33 " + ulvi::tr("common.minutes"));
  // Too few falls: no rate.
  const auto few = groupRoomsByLabel({RoomStatisticsDisplayModel{.label = "x", .fallCount = 1, .fallRateSeconds = 5},
                                      RoomStatisticsDisplayModel{.label = "x"}});
  EXPECT_EQ(few[0].fallRateText, "N/A");
  EXPECT_FALSE(few[0].fallRateSeconds);
}

TEST(RoomRowsTest, FallRateTexts) {
  EXPECT_EQ(formatFallRate(ulvi::TimeData{.days = 2}, 1), "N/A");
  EXPECT_EQ(formatFallRate(std::nullopt, 4), "N/A");
  EXPECT_EQ(formatFallRate(ulvi::TimeData{.days = 1, .hours = 0, .minutes = 3, .seconds = 9}, 2),
            "1 " + ulvi::tr("common.days") + " 3 " + ulvi::tr("common.minutes"));
  EXPECT_EQ(formatFallRateFromSeconds(93'784),
            "1 " + ulvi::tr("common.days") + " 2 " + ulvi::tr("common.hours") + " 3 " + ulvi::tr("common.minutes"));
  EXPECT_EQ(formatFallRateFromSeconds(45), "0 " + ulvi::tr("common.minutes"));
}

TEST(RoomRowsTest, MatchingAndVisibility) {
  auto in = statsTwoUnits();
  in.selectedRoomsets = {"Nord", "_Stock"};
  in.rooms = {{"r1", "201", "ext-1", "Nord", statsRoomHandle(1)},
              {"r2", std::nullopt, "ext-2", "Nord", statsRoomHandle(2)},
              {"r3", "301", "ext-3", "Sud", statsRoomHandle(3)},     // unit not selected
              {"r4", "901", "ext-4", "_Stock", statsRoomHandle(4)},  // hidden unit
              {std::nullopt, std::nullopt, std::nullopt, "Nord", nullptr}};
  in.entries = {statsEntry(std::nullopt, "ext-1", "Nord", 2, statsSeconds(86'400)),  // by host name, first kept
                statsEntry("r1", "ext-1", "Nord", 9),
                statsEntry("gone", "Ancienne", "Nord", 1),  // no listed room: a row of its own
                statsEntry("r4", "ext-4", "_Stock", 5),
                statsEntry("r9", "Autre", "Sud", 5),
                statsEntry(std::nullopt, std::nullopt, "Nord", 0)};
  const auto rows = buildCompleteRoomList(in);
  ASSERT_EQ(rows.size(), 4u);  // "?" twice merges: the unknown room and the nameless entry
  EXPECT_EQ(rows[0].label, "201");
  EXPECT_EQ(rows[0].fallCount, 2);
  EXPECT_EQ(rows[0].fallRateSeconds, 86'400);
  EXPECT_EQ(rows[1].label, "ext-2");
  EXPECT_EQ(rows[1].fallRateText, "N/A");
  EXPECT_EQ(rows[1].fallRateSeconds, 0);  // a room without statistics sorts as a zero rate
  EXPECT_EQ(rows[2].label, "?");
  EXPECT_TRUE(rows[2].isGrouped);
  EXPECT_EQ(rows[3].label, "Ancienne");
  EXPECT_EQ(rows[3].room, nullptr);

  in.selectedRoomsets.clear();
  EXPECT_TRUE(buildCompleteRoomList(in).empty());
}

TEST(RoomRowsTest, EntryWithoutOidMatchingAHostNameIsNotListedTwice) {
  auto in = statsTwoUnits();
  in.rooms = {{"r1", "101", "ext-1", "Nord", statsRoomHandle(1)}};
  in.entries = {statsEntry("r1", "ext-1", "Nord", 1), statsEntry(std::nullopt, "ext-1", "Nord", 3)};
  const auto rows = buildCompleteRoomList(in);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "101");
  EXPECT_FALSE(rows[0].isGrouped);
}

std::vector<std::string> statsOrder(std::vector<RoomStatisticsDisplayModel> rows, RoomSort sort) {
  sortRoomRows(rows, sort);
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.label);
  return out;
}

TEST(RoomSortTest, HeaderTapsAndStableOrder) {
  const std::vector<RoomStatisticsDisplayModel> rows{
      {.label = "b", .fallCount = 1, .fallRateSeconds = 100},
      {.label = "A", .fallCount = 3, .fallRateSeconds = std::nullopt},
      {.label = "c", .fallCount = 3, .fallRateSeconds = 172'800},
      {.label = "a", .fallCount = 1, .fallRateSeconds = 50},
  };
  RoomSort sort;  // falls, largest first; equal rows keep their order
  EXPECT_EQ(statsOrder(rows, sort), (std::vector<std::string>{"A", "c", "b", "a"}));
  sort = tapColumn(sort, SortColumn::fallRate);
  EXPECT_EQ(sort, (RoomSort{SortColumn::fallRate, false}));
  EXPECT_EQ(statsOrder(rows, sort), (std::vector<std::string>{"A", "c", "b", "a"}));  // absent first
  sort = tapColumn(sort, SortColumn::fallRate);
  EXPECT_EQ(statsOrder(rows, sort), (std::vector<std::string>{"a", "b", "c", "A"}));
  sort = tapColumn(sort, SortColumn::room);
  EXPECT_EQ(sort, (RoomSort{SortColumn::room, true}));
  EXPECT_EQ(statsOrder(rows, sort), (std::vector<std::string>{"A", "a", "b", "c"}));  // by character codes
  EXPECT_EQ(toString(SortColumn::beCount), "SortColumn.beCount");
}

}  // namespace
}  // namespace tevra::insights

namespace tevra::insights {
namespace {

// A statistics preset chosen in the bar is the events screen's filter too: "This week" on a Monday keeps that
// Monday's alerts listed.
TEST(StatisticsRangeTest, ThisWeekOnAMondayKeepsTheDaysAlertsInTheEventsList) {
  ulvi::test::AlertWorld w;
  w.careWithWing();
  const auto now = base::i18n::fromLocal(2026, 3, 2, 10, 0, 0, "UTC");
  w.clock.set(now);
  w.alerts->updateAlertsFromSP(
      {ulvi::test::AlertWorld::alert({.id = "monday", .at = base::i18n::fromLocal(2026, 3, 2, 8, 0, 0, "UTC")}),
       ulvi::test::AlertWorld::alert({.id = "sunday", .at = base::i18n::fromLocal(2026, 3, 1, 20, 0, 0, "UTC")})});
  AlertFilterModels models(*w.filters, [&] { return w.fleet->currentOrganization(); });
  const auto& presets = statisticsDatePresets();
  const auto week = std::find_if(presets.begin(), presets.end(), [](const auto& p) { return p.label == "This week"; });
  ASSERT_NE(week, presets.end());
  models.choosePreset(*week, [&](std::string label) { return statisticsRangeForLabel(label, now, "UTC"); });
  w.settle();
  ASSERT_TRUE(w.filters->dateRange());
  EXPECT_EQ(w.filters->dateRange()->start, base::i18n::fromLocal(2026, 3, 2, 0, 0, 0, "UTC"));
  EXPECT_EQ(w.filters->dateRange()->end, base::i18n::fromLocal(2026, 3, 2, 23, 59, 59, "UTC"));
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), std::vector<std::string>{"monday"});
}

}  // namespace
}  // namespace tevra::insights
