#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::at;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(CalibrationTest, RequestWritesOnlyTheAreasItHas) {
  EXPECT_EQ(PostCalibrationRequest{}.toJson().dump(), R"({"no_bed":false})");

  const PostCalibrationRequest request{
      .floor = CalibrationObjectData{.coordinates = {.x = 0.25, .y = 0.5}},
      .bedPoints = std::vector<CalibrationObjectCoordinates>{},
      .floorPoints = std::vector<CalibrationObjectCoordinates>{{.x = 1, .y = 0}, {.x = 0.1, .y = 0.9}},
      .negFloorPoints = std::vector<CalibrationObjectCoordinates>{{.relative = false, .x = 0.3, .y = 0.3}},
      .anchorPoint = CalibrationObjectCoordinates{.x = 0.5, .y = 0.5},
      .noBed = true};
  EXPECT_EQ(request.toJson().dump(),
            R"({"floor":{"coordinates":{"relative":true,"x":0.25,"y":0.5}},"bed_points":[],)"
            R"("floor_points":[{"relative":true,"x":1.0,"y":0.0},{"relative":true,"x":0.1,"y":0.9}],)"
            R"("neg_floor_points":[{"relative":false,"x":0.3,"y":0.3}],)"
            R"("anchor_point":{"relative":true,"x":0.5,"y":0.5},"no_bed":true})");
  // What was built reads back as itself: unset lists stay unset.
  EXPECT_TRUE(PostCalibrationRequest::fromJson(request.toJson()) == request);
  EXPECT_FALSE((request == PostCalibrationRequest{.floor = request.floor, .noBed = true}));
}

TEST(CalibrationTest, HealthHistoryRequestAndAnswer) {
  EXPECT_EQ((HealthHistoryRequest{.sinceUtc = at("2024-03-01T12:00:00+02:00")}).toJson().dump(),
            R"({"sinceUtc":"2024-03-01T10:00:00.000Z","maxEntries":500})");

  expectRoundTrip<ULVIResponseHealthHistoryResult>(json(R"({"data":{"entries":[
      {"date":"2024-03-01T10:00:00Z","cpuPct":42,"ramPct":61.5,"temperature":{"cpu":"48.2","gpu":47}},
      {"cpuPct":3.25}]},"status":200})"));

  const auto entry = HealthHistoryEntry::fromJson(json(R"({"cpuPct":42,"temperature":{"cpu":"48.2","soc":{"a":1}}})"));
  EXPECT_EQ(entry.cpuPct, 42.0);
  EXPECT_FALSE(entry.date);
  EXPECT_EQ(entry.toJson().dump(), R"({"cpuPct":42.0,"temperature":{"cpu":"48.2","soc":{"a":1}}})");
  EXPECT_EQ(HealthHistoryResult::fromJson(json("{}")).toJson().dump(), R"({"entries":[]})");

  expectReadFails<HealthHistoryEntry>(json(R"({"temperature":[48.2]})"), "temperature");
  expectReadFails<HealthHistoryEntry>(json(R"({"cpuPct":"42"})"), "cpuPct");
  expectReadFails<HealthHistoryResult>(json(R"({"entries":[{},"x"]})"), "entries[1]");
  expectReadFails<HealthHistoryResult>(json(R"({"entries":[{"date":"2024-02-30T00:00:00Z"}]})"), "entries[0].date");
}

}  // namespace
}  // namespace ulvicore
