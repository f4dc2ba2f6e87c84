#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

// A week of statistics in the writers' order and form: per-day maps per alert kind, hourly lists, two rooms.
constexpr const char* kStatisticsAnswer = R"({"data":{
  "estimatedFallsCount":3,"totalBEAlerts":41,"totalLTMAlerts":7,"totalNBRAlerts":2,
  "callResponseTime":{"average":{"Days":0,"Hours":0,"minutes":4,"seconds":30},
                      "median":{"Days":0,"Hours":0,"minutes":3,"seconds":10},
                      "standardDeviation":{"minutes":2,"seconds":5}},
  "alertResponseTime":{"average":{"Days":1,"Hours":2,"minutes":0,"seconds":0}},
  "roomAlerts":[
    {"roomOid":"r-201","roomName":"201","roomsetOid":"rs-a","roomsetLabel":"Les Tilleuls","estimatedFallsCount":2,
     "fallRate":{"Days":3,"Hours":12},"totalBEAlerts":30,"totalLTMAlerts":5,"totalNBRAlerts":1},
    {"roomOid":"r-202","roomName":"202"}],
  "graphData":{
    "eventHistory":{"dates":["2024-03-01","2024-03-02","2024-03-03"],
                    "fall":{"2024-03-01":1,"2024-03-03":2},
                    "BE":{"2024-03-01":20,"2024-03-02":11,"2024-03-03":10},
                    "LTM":{"2024-03-02":7},"NBR":{}},
    "hourlyDistribution":{"hours":["00","01","02"],"fall":[0,1,2],"BE":[10,20,11],"LTM":[3,4,0],"NBR":[0,0,2]}}},
 "status":200,"message":"OK","code":0})";

TEST(StatisticsTest, AnswerWithPerKindMapsRoundTrips) {
  const Json answer = json(kStatisticsAnswer);
  expectRoundTrip<ULVIResponseStatisticsResponse>(answer);
  const auto envelope = ULVIResponseStatisticsResponse::fromJson(answer);
  EXPECT_EQ(envelope.toJson().dump(), answer.dump());

  const StatisticsResponse& stats = *envelope.data;
  EXPECT_EQ(stats.callResponseTime->median->seconds, 10);
  ASSERT_EQ(stats.roomAlerts.size(), 2u);
  EXPECT_EQ(stats.roomAlerts[0].fallRate->days, 3);
  EXPECT_FALSE(stats.roomAlerts[1].totalBEAlerts);

  // The per-day maps are held as received, each under its kind.
  const EventHistoryData& history = *stats.graphData->eventHistory;
  ASSERT_TRUE(history.fall && history.be && history.ltm);
  EXPECT_EQ(history.dates.size(), 3u);
  EXPECT_EQ(history.fall->get().dump(), R"({"2024-03-01":1,"2024-03-03":2})");
  EXPECT_EQ(history.be->get()["2024-03-02"], 11);
  EXPECT_EQ(history.ltm->get().dump(), R"({"2024-03-02":7})");
  EXPECT_TRUE(history.nbr && history.nbr->get().empty());
  const HourlyDistributionData& hourly = *stats.graphData->hourlyDistribution;
  EXPECT_EQ(hourly.be, (std::vector<std::int64_t>{10, 20, 11}));
  EXPECT_EQ(hourly.nbr, (std::vector<std::int64_t>{0, 0, 2}));

  // Maps compare by key and value whatever their order; lists in order.
  Json reordered = answer;
  reordered["data"]["graphData"]["eventHistory"]["BE"] = json(R"({"2024-03-03":10,"2024-03-02":11,"2024-03-01":20})");
  EXPECT_TRUE(ULVIResponseStatisticsResponse::fromJson(reordered) == envelope);
  EXPECT_EQ(ULVIResponseStatisticsResponse::fromJson(reordered).hashCode(), envelope.hashCode());
  reordered["data"]["graphData"]["hourlyDistribution"]["BE"] = json("[20,10,11]");
  EXPECT_FALSE(ULVIResponseStatisticsResponse::fromJson(reordered) == envelope);
}

TEST(StatisticsTest, SparseObjectsReadAndWriteByTheListAndMapRules) {
  struct Case {
    const char* name;
    const char* input;
    const char* written;
  };
  for (const Case& c : {
           Case{"hourly counts truncate", R"({"hours":["00","01","02"],"fall":[1,2.0,3.7]})",
                R"({"hours":["00","01","02"],"fall":[1,2,3],"BE":[],"LTM":[],"NBR":[]})"},
           Case{"hourly without keys", "{}", R"({"hours":[],"fall":[],"BE":[],"LTM":[],"NBR":[]})"},
           Case{"lower-case kind keys are not read", R"({"hours":[],"be":[1],"ltm":[2],"nbr":[3]})",
                R"({"hours":[],"fall":[],"BE":[],"LTM":[],"NBR":[]})"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HourlyDistributionData::fromJson(json(c.input)).toJson().dump(), c.written);
  }
  for (const Case& c : {
           Case{"history with dates only", R"({"dates":["2024-03-01"]})", R"({"dates":["2024-03-01"]})"},
           Case{"lower-case kind keys are not read", R"({"be":{"d":1},"ltm":{"d":2},"nbr":{"d":3},"fall":null})",
                R"({"dates":[]})"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EventHistoryData::fromJson(json(c.input)).toJson().dump(), c.written);
  }
  EXPECT_EQ(StatisticsResponse::fromJson(json(R"({"totalBEAlerts":12.0,"graphData":null})")).toJson().dump(),
            R"({"totalBEAlerts":12,"roomAlerts":[]})");
}

TEST(StatisticsTest, WrongKindsFailTheAnswer) {
  struct Case {
    const char* data;
    const char* path;
  };
  for (const Case& c : {
           Case{R"({"graphData":{"eventHistory":{"fall":[1,2]}}})", "data.graphData.eventHistory.fall"},
           Case{R"({"graphData":{"eventHistory":{"dates":["2024-03-01",20240302]}}})",
                "data.graphData.eventHistory.dates[1]"},
           Case{R"({"graphData":{"hourlyDistribution":{"BE":[1,null]}}})", "data.graphData.hourlyDistribution.BE[1]"},
           Case{R"({"graphData":{"hourlyDistribution":{"hours":[0]}}})", "data.graphData.hourlyDistribution.hours[0]"},
           Case{R"({"roomAlerts":[{"roomOid":"r"},"r-2"]})", "data.roomAlerts[1]"},
           Case{R"({"callResponseTime":{"median":{"minutes":"4"}}})", "data.callResponseTime.median.minutes"},
           Case{R"({"estimatedFallsCount":"3"})", "data.estimatedFallsCount"},
       }) {
    expectReadFails<ULVIResponseStatisticsResponse>(json(std::string(R"({"data":)") + c.data + "}"), c.path);
  }
}

}  // namespace
}  // namespace ulvicore
