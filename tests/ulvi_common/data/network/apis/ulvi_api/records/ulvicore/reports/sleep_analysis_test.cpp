#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/sleep_analysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

constexpr const char* kNight = R"({"Date":"2024-03-01T00:00:00.000Z","RoomId":"r-201","RoomLabel":"201",
  "RoomsetLabel":"Les Tilleuls","SleepOnset":"2024-03-01T22:40:00.000Z","SleepEnd":"2024-03-02T06:10:00.000Z",
  "TimeInBedMinutes":520,"GoodSleepMinutes":400,"AgitatedMinutes":50,"OutOfBedMinutes":25,"Awakenings":3,"Falls":0,
  "SleepEfficiency":86.5,"Quality":"Agitated","DataCoverage":0.98,
  "Segments":[{"Start":"2024-03-01T22:40:00.000Z","End":"2024-03-02T01:00:00.000Z","Code":1},
              {"Start":"2024-03-02T01:00:00.000Z","End":"2024-03-02T01:20:00.000Z","Code":3}]})";

TEST(SleepAnalysisTest, NightRoundTripsWithSegments) {
  expectRoundTrip<NightSleepDto>(json(kNight));
  const auto night = NightSleepDto::fromJson(json(kNight));
  EXPECT_EQ(night.toJson().dump(), json(kNight).dump());
  EXPECT_EQ(night.quality, SleepQuality::agitated);
  ASSERT_EQ(night.segments.size(), 2u);
  EXPECT_EQ(night.segments[1].code, 3);

  // Numbers take their member's kind; a segment without a code is written without one.
  const auto sparse = NightSleepDto::fromJson(json(
      R"({"TimeInBedMinutes":480.6,"SleepEfficiency":87,"Segments":[{"Start":"2024-03-01T22:40:00Z","End":"2024-03-02T01:00:00Z"}]})"));
  EXPECT_EQ(sparse.timeInBedMinutes, 480);
  EXPECT_EQ(sparse.toJson().dump(),
            R"({"TimeInBedMinutes":480,"SleepEfficiency":87.0,)"
            R"("Segments":[{"Start":"2024-03-01T22:40:00.000Z","End":"2024-03-02T01:00:00.000Z"}]})");

  // Keys are capitalised: camel-case ones are not read.
  EXPECT_EQ(
      NightSleepDto::fromJson(json(R"({"date":"2024-03-01","timeInBedMinutes":5,"segments":[{}]})")).toJson().dump(),
      R"({"Segments":[]})");
}

TEST(SleepAnalysisTest, QualityMatchesWireTextsExactly) {
  struct Case {
    const char* wire;
    std::optional<SleepQuality> expected;
    const char* text;
  };
  for (const Case& c : {Case{R"("Good")", SleepQuality::good, "SleepQuality.good"},
                        Case{R"("Agitated")", SleepQuality::agitated, "SleepQuality.agitated"},
                        Case{R"("Interrupted")", SleepQuality::interrupted, "SleepQuality.interrupted"},
                        Case{R"("agitated")", std::nullopt, ""}, Case{R"("GOOD")", std::nullopt, ""},
                        Case{"1", std::nullopt, ""}, Case{"null", std::nullopt, ""}}) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(sleepQualityNullableFromJson(json(c.wire)), c.expected);
    const auto night = NightSleepDto::fromJson(json(std::string(R"({"Quality":)") + c.wire + "}"));
    EXPECT_EQ(night.quality, c.expected);
    if (c.expected) {
      EXPECT_EQ(toString(*c.expected), c.text);
      EXPECT_EQ(night.toJson()["Quality"], json(c.wire));
    } else {
      EXPECT_FALSE(night.toJson().contains("Quality"));
    }
  }
  EXPECT_EQ(toString(SleepQuality::swaggerGeneratedUnknown), "SleepQuality.swaggerGeneratedUnknown");
  EXPECT_EQ((NightSleepDto{.quality = SleepQuality::swaggerGeneratedUnknown}).toJson().dump(), R"({"Segments":[]})");
}

TEST(SleepAnalysisTest, WrongKindsFailTheNight) {
  struct Case {
    const char* night;
    const char* path;
  };
  for (const Case& c :
       {Case{R"({"TimeInBedMinutes":"480"})", "TimeInBedMinutes"}, Case{R"({"SleepOnset":"last night"})", "SleepOnset"},
        Case{R"({"SleepEfficiency":"87%"})", "SleepEfficiency"}, Case{R"({"Segments":[{"Code":1},[]]})", "Segments[1]"},
        Case{R"({"Segments":[{"End":"2024-13-01T00:00:00Z"}]})", "Segments[0].End"}}) {
    expectReadFails<NightSleepDto>(json(c.night), c.path);
  }
}

}  // namespace
}  // namespace ulvicore
