/*
 * Pins down how the alert statistics records turn into JSON and text, how they compare, and how
 * per-roomset figures are added up. The records are built directly from literal values, while the
 * aggregator reads loosely typed JSON. Much of the checking concerns the difference between an
 * absent value, an empty one and a zero.
 */
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "ulvi_common/domain/alert/models/statistics_model.h"
#include "ulvi_common/domain/alert/services/statistics_aggregator_service.h"

namespace ulvi {
namespace {

using base::json::Json;

TEST(StatisticsModels, JsonWritesOptionalKeysOnlyWhereTheRecordSaysSo) {
  // With three values given, seconds is unset and its key is left out; the next line sets it to 0,
  // and a zero is still written.
  EXPECT_EQ((TimeData{1, 2, 3}).toJson(), (Json{{"days", 1}, {"hours", 2}, {"minutes", 3}}));
  EXPECT_EQ((TimeData{0, 0, 0, 0}).toJson()["seconds"], 0);
  // An absent per-day map is still written (empty); an absent hourly list is left out. Kinds are upper case.
  EventHistoryData history{{"2024-03-01"}, std::nullopt, DateCounts{{*wire::parseDateTime("2024-03-01T00:00:00Z"), 2}}};
  const Json h = history.toJson();
  EXPECT_EQ(h["fall"], Json::object());
  // The date key is written back with milliseconds, so "00:00:00Z" on input becomes
  // "00:00:00.000Z".
  EXPECT_EQ(h["BE"], (Json{{"2024-03-01T00:00:00.000Z", 2}}));
  EXPECT_TRUE(h.contains("LTM") && h.contains("NBR"));
  HourlyDistributionData hourly{std::vector<std::string>{"0h"}, std::nullopt, std::vector<std::int64_t>{4}};
  EXPECT_EQ(hourly.toJson(), (Json{{"hours", {"0h"}}, {"BE", {4}}}));
}

TEST(StatisticsModels, EqualityHashAndTextGoByValue) {
  HourlyDistributionData a{std::vector<std::string>{"0", "1"}, std::vector<std::int64_t>{1, 2}};
  HourlyDistributionData b{std::vector<std::string>{"0", "1"}, std::vector<std::int64_t>{1, 2}};
  // Holds the same numbers in another order, which must count as a different value.
  HourlyDistributionData reversed{std::vector<std::string>{"0", "1"}, std::vector<std::int64_t>{2, 1}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, reversed);
  EXPECT_EQ((TimeData{1, 2, 3}).toString(), "TimeData(days: 1, hours: 2, minutes: 3, seconds: null)");
  EXPECT_TRUE(SimpleStatsModel{}.toString().starts_with("SimpleStatsModel(average: null"));
  EXPECT_TRUE(RoomAlertsModel{}.toString().starts_with("RoomAlertsModel(roomOid: "));
  EXPECT_TRUE(EventHistoryData{}.toString().starts_with("EventHistoryData(dates: []"));
}

TEST(StatisticsModels, DisplayStringLeavesOutZeroAndNegativeParts) {
  struct Case {
    TimeData t;
    const char* text;
  };
  // A part that is zero or below is dropped with its unit, so 2 days, 0 hours, 0 minutes and 5
  // seconds gives "2d 5s". If nothing remains, as with -3 minutes alone, the text is "0s".
  for (const auto& c : {Case{{0, 1, 30}, "1h 30m"}, Case{{2, 0, 0, 5}, "2d 5s"}, Case{{0, 0, 0}, "0s"},
                        Case{{0, 0, -3}, "0s"}, Case{{0, 0, 0, 0}, "0s"}})
    EXPECT_EQ(c.t.toDisplayString(), c.text) << c.t.toString();
  // Not loaded yet: zero totals and present, all-zero response times (shown as "0s", not as nothing).
  auto empty = StatisticsModel::empty();
  EXPECT_EQ(empty->estimatedFallsCount, 0);
  ASSERT_TRUE(empty->alertResponseTime && empty->alertResponseTime->median);
  EXPECT_EQ(empty->alertResponseTime->median->toDisplayString(), "0s");
  // The breakdown by roomset is absent altogether, whereas the hourly fall list exists and has no
  // entries.
  EXPECT_FALSE(empty->statisticsByRoomset);
  EXPECT_TRUE(empty->graphData->hourlyDistribution->fall->empty());
}

TEST(StatisticsAggregator, SumsTheSelectedRoomsetsReadingFiguresLeniently) {
  // Roomset A mixes value types on purpose: 2.9 is cut to 2 and the text "7" counts as 7, while
  // "seven" and true count as 0.
  const Json byRoomset = Json::parse(R"({
    "A": {"totalCount": 5, "fallCount": 2.9, "bedExitCount": "7", "nbrCount": "seven", "ltmCount": true},
    "B": {"fallCount": 4, "bedExitCount": 1}
  })");
  StatisticsAggregatorService aggregator;
  EXPECT_EQ(aggregator.aggregateStatistics({"A"}, byRoomset), (AggregatedStatistics{5, 2, 7, 0, 0}));
  // A roomset named twice is counted once, so the total stays 5 and does not become 10.
  EXPECT_EQ(aggregator.aggregateStatistics({"A", "A"}, byRoomset), (AggregatedStatistics{5, 2, 7, 0, 0}));
  // Empty selection: every roomset; B has no totalCount, so it adds nothing to the total.
  EXPECT_EQ(aggregator.aggregateStatistics({}, byRoomset), (AggregatedStatistics{5, 6, 8, 0, 0}));
  // A selection that matches nothing gives zeros; only an empty selection means every roomset.
  EXPECT_EQ(aggregator.aggregateStatistics({"X", "Y"}, byRoomset), AggregatedStatistics{});
  // Both backends have a roomset "A"; their figures are added, 2 + 2 = 4, and neither replaces the
  // other.
  const Json twoBackends = {{"openapi", {{"A", {{"fallCount", 2}}}}}, {"ulvicore", {{"A", {{"fallCount", 2}}}}}};
  EXPECT_EQ(aggregator.aggregateMultipleBackends({"A"}, twoBackends).falls, 4);
  EXPECT_EQ(aggregator.aggregateMultipleBackends({"A"}, Json::object()), AggregatedStatistics{});
  EXPECT_EQ((AggregatedStatistics{1, 2, 3, 4, 5}).toString(),
            "AggregatedStatistics(total=1, falls=2, bed_exits=3, nbr=4, ltm=5)");
}

}  // namespace
}  // namespace ulvi
