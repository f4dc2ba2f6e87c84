/*
 * Checks the helpers that turn an answer into a JSON object, pick its payload and rewrite the time
 * ranges in room sensor settings. The first two report an unusable answer as nullopt, while the
 * third changes the answer in place and throws on a wrong shape.
 */
#include "ulvi_common/utils/response_helpers.h"

#include <gtest/gtest.h>

namespace ulvi {
namespace {

using base::json::Json;

// A typed response as the helpers see it, through toJson() alone; with fails set, that call
// throws.
struct Record {
  Json form;
  bool fails = false;
  Json toJson() const {
    if (fails) throw std::runtime_error("cannot write");
    return form;
  }
};

TEST(ResponseHelpersTest, ConvertsObjectsAndRecordsOnly) {
  EXPECT_EQ(tryConvertResponseToJson(Json{{"a", 1}}), (Json{{"a", 1}}));
  EXPECT_EQ(tryConvertResponseToJson(Json::array({1, 2})), std::nullopt);
  EXPECT_EQ(tryConvertResponseToJson(Json("text")), std::nullopt);
  EXPECT_EQ(tryConvertResponseToJson(nullptr), std::nullopt);
  EXPECT_EQ(tryConvertResponseToJson(Record{Json{{"oid", "x"}}}), (Json{{"oid", "x"}}));
  // A record must also yield an object: an array from toJson() is refused like a plain array.
  EXPECT_EQ(tryConvertResponseToJson(Record{Json::array()}), std::nullopt);
  // An exception from toJson() becomes nullopt and does not reach the caller.
  EXPECT_EQ(tryConvertResponseToJson(Record{Json::object(), true}), std::nullopt);
  EXPECT_EQ(tryConvertResponseToJson(std::optional<Record>()), std::nullopt);
  // A shared pointer is followed to the record it holds.
  EXPECT_EQ(tryConvertResponseToJson(std::make_shared<Record>(Record{Json{{"k", 1}}})), (Json{{"k", 1}}));
}

TEST(ResponseHelpersTest, ExtractsThePayload) {
  // Without a "data" key the whole object is the payload. Once the key is there, only an object
  // under it counts: {"data": null} gives nullopt and does not fall back to the outer object.
  const std::vector<std::pair<Json, std::optional<Json>>> cases{
      {Json{{"status", 200}, {"data", {{"oid", "r1"}}}}, Json{{"oid", "r1"}}},
      {Json{{"oid", "r1"}}, Json{{"oid", "r1"}}},
      {Json{{"data", Json::array({1})}}, std::nullopt},
      {Json{{"data", "text"}}, std::nullopt},
      {Json{{"data", nullptr}}, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& [answer, payload] : cases) EXPECT_EQ(extractResponseData(answer), payload) << answer.dump();
  EXPECT_EQ(extractResponseData(Record{Json{{"data", {{"n", 1}}}}}), (Json{{"n", 1}}));
}

TEST(ResponseHelpersTest, TimeRangesAreRewrittenWithTheirFourKeys) {
  Json answer = Json::parse(R"({
    "roomList": [
      {"oid": "r1", "sensor": {"settings": {
          "bedExitEnabled": true,
          "bedExitTimeRanges": [{"startHourLocalTime": 7, "extra": "dropped"}],
          "longTermMissingTimeRanges": [{"endMinuteLocalTime": null, "endHourLocalTime": 6,
                                         "startMinuteLocalTime": 30, "startHourLocalTime": 22}],
          "noBedReturnTimeRanges": null}}},
      {"oid": "r2"},
      {"oid": "r3", "sensor": {"mac": "aa"}},
      {"oid": "r4", "sensor": null}
    ],
    "other": 1})");
  // Copied before the call, because the answer is rewritten in place.
  const Json untouched = answer["roomList"][1];
  fixRoomSensorSettingsTimeRanges(answer);
  const Json& settings = answer["roomList"][0]["sensor"]["settings"];
  // The hour 7 is kept, the three missing keys become 0 and "extra" is dropped. Comparing the dump
  // also fixes the order of the keys.
  EXPECT_EQ(settings["bedExitTimeRanges"].dump(),
            R"([{"startHourLocalTime":7,"startMinuteLocalTime":0,"endHourLocalTime":0,"endMinuteLocalTime":0}])");
  // The null end minute becomes 0, and the keys, given in another order, come out in the fixed
  // one.
  EXPECT_EQ(settings["longTermMissingTimeRanges"].dump(),
            R"([{"startHourLocalTime":22,"startMinuteLocalTime":30,"endHourLocalTime":6,"endMinuteLocalTime":0}])");
  EXPECT_TRUE(settings["noBedReturnTimeRanges"].is_null());
  // A list that was absent is not added, just as a null one stays null.
  EXPECT_FALSE(settings.contains("wanderingTimeRanges"));
  EXPECT_TRUE(settings["bedExitEnabled"].get<bool>());
  EXPECT_EQ(answer["roomList"][1], untouched);
  EXPECT_EQ(answer["roomList"][2].dump(), R"({"oid":"r3","sensor":{"mac":"aa"}})");
  EXPECT_EQ(answer["other"], 1);
}

TEST(ResponseHelpersTest, MissingPartsAreFineAndWrongShapesFail) {
  for (const char* ok : {R"({})", R"({"roomList": null})", R"({"roomList": []})", "null"}) {
    Json answer = Json::parse(ok);
    const Json before = answer;
    EXPECT_NO_THROW(fixRoomSensorSettingsTimeRanges(answer)) << ok;
    EXPECT_EQ(answer, before);
  }
  // Null or absent is accepted, but a value of another type is not: an object for the room list,
  // the number 3 for a range, a string for a list of ranges.
  for (const char* bad :
       {R"({"roomList": {"a": 1}})", R"({"roomList": [{"sensor": {"settings": {"bedExitTimeRanges": [3]}}}]})",
        R"({"roomList": [{"sensor": {"settings": {"wanderingTimeRanges": "x"}}}]})"}) {
    Json answer = Json::parse(bad);
    EXPECT_THROW(fixRoomSensorSettingsTimeRanges(answer), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace ulvi
