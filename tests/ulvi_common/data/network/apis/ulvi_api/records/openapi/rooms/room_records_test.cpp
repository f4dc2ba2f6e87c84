// Open API roomsets, rooms, sensor links, settings, stays and alerts: the hand-written short-poll answer
// repaired, read and written back, the read quirks and failures of the records, required members, the
// active-alert rule, and a full sample of every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"
#include "ulvi_common/utils/response_helpers.h"

namespace openapi {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using tevra::test::openapi_rooms::kUnknownKeys;
using tevra::test::openapi_rooms::shortPollAnswer;

Json fixtureRoomsets() { return shortPollAnswer()["data"]["roomsetList"]; }

// What the reader keeps of a repaired roomset list: everything but the keys the records do not know.
Json withoutUnknownKeys(Json roomsets) {
  for (const char* pointer : kUnknownKeys) {
    const Json::json_pointer p(pointer);
    EXPECT_TRUE(roomsets.contains(p)) << pointer;
    roomsets[p.parent_pointer()].erase(p.back());
  }
  return roomsets;
}

TEST(OpenApiRoomRecordsTest, ShortPollRoomsetsAreRepairedReadAndWrittenBack) {
  const Json roomsets = fixtureRoomsets();
  Json repaired = roomsets;
  for (Json& roomset : repaired) ulvi::fixRoomSensorSettingsTimeRanges(roomset);
  const Json expected = withoutUnknownKeys(repaired);

  std::vector<PutRoomsetCreateRequest> read;
  for (std::size_t i = 0; i < roomsets.size(); ++i) {
    read.push_back(PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(roomsets[i]));
    EXPECT_EQ(read.back().toJson().dump(), expected[i].dump());
    expectRoundTrip<PutRoomsetCreateRequest>(expected[i]);
  }
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(read[0].roomList->size(), 4u);

  // Unrepaired, the range without its minutes cannot be read; repaired, missing numbers read as 0.
  expectReadFails<PutRoomsetCreateRequest>(roomsets[0],
                                           "roomList[0].sensor.settings.bedExitTimeRanges[1].startMinuteLocalTime");
  const auto& ranges = *(*read[0].roomList)[0].sensor->settings->bedExitTimeRanges;
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], (RoomSensorSettings$BedExitTimeRanges$Item{22, 0, 6, 30}));
  EXPECT_EQ(ranges[1], (RoomSensorSettings$BedExitTimeRanges$Item{13, 0, 15, 0}));
  EXPECT_EQ(read[1].roomList->front().sensor->settings->bedExitTimeRanges->front(),
            (RoomSensorSettings$BedExitTimeRanges$Item{7, 0, 0, 0}));
  // Absent ranges stay absent, an empty list stays empty.
  EXPECT_EQ((*read[0].roomList)[1].sensor->settings->bedExitTimeRanges,
            std::vector<RoomSensorSettings::TimeRangeItem>{});
  EXPECT_EQ((*read[0].roomList)[3].sensor->settings->bedExitTimeRanges, std::nullopt);

  const Room& room = (*read[0].roomList)[0];
  const Alert& alert = *room.admissionList[0].alert;
  EXPECT_EQ(alert.triggerContextImages[0].createdAt, "2024-03-01T02:13:58Z");  // a text, kept as sent
  EXPECT_EQ(alert.triggerContextImages[1].createdAt, "1709259240");
  EXPECT_EQ(room.admissionList[0].closeFollowUp->startTime, "22:00");
  EXPECT_EQ(room.userSensor->ulvicore->get(), repaired[0]["roomList"][0]["userSensor"]["ulvicore"]);
  EXPECT_EQ((*read[0].roomList)[2].admissionList[0].inDate->utc, false);  // no zone: local time
}

template <class T>
std::string writtenBack(const Json& input) {
  return T::fromJson(input).toJson().dump();
}

// What each record writes back for an input, or where its read fails.
// The repair read from text (on the DOM, a Json built only where a range needs repair) gives the record or the
// error that the repair on a Json gives: repeated keys read as their last value, the shape checks of lists the
// settings do not read, and faults inside the ranges.
TEST(OpenApiRoomRecordsTest, RepairFromTextReadsAsTheRepairOnAJson) {
  const auto outcome = [](auto read) {
    try {
      return "record " + read().toJson().dump();
    } catch (const ulvi::wire::ReadError& e) {
      return std::string("error ") + e.what();
    }
  };
  const auto room = [](const std::string& settings) {
    return R"({"oid":"rs","roomList":[{"oid":"r1","sensor":{"settings":)" + settings + "}}]}";
  };
  struct Case {
    std::string text;
    bool reads;
  };
  std::vector<Case> cases{
      {fixtureRoomsets()[0].dump(), true},  // a range without its minutes: repaired
      {fixtureRoomsets()[1].dump(), true},
      {room(R"({"bedExitTimeRanges":[{"startHourLocalTime":1,"startMinuteLocalTime":2,"endHourLocalTime":3,
                "endMinuteLocalTime":4,"extra":5,"startHourLocalTime":9}],
                "longTermMissingTimeRanges":[{"startHourLocalTime":8}]})"),
       true},
      {room(R"({"bedExitTimeRanges":[{"startHourLocalTime":1,"startMinuteLocalTime":2,"endHourLocalTime":3,
                "endMinuteLocalTime":4,"endMinuteLocalTime":null}]})"),
       true},
      {R"({"roomList":[{"oid":"r","sensor":{"settings":{"bedExitTimeRanges":[3]}},"sensor":null}]})", true},
      {R"({"roomList":null,"oid":"x"})", true},
      {room(R"({"bedExitTimeRanges":[{"startHourLocalTime":"x","startMinuteLocalTime":0,"endHourLocalTime":0,
                "endMinuteLocalTime":0}]})"),
       false},
      {room(R"({"bedExitTimeRanges":[{"startHourLocalTime":"x"}]})"), false},
      {room(R"({"bedExitTimeRanges":[3]})"), false},
      {room(R"({"wanderingTimeRanges":"x"})"), false},
      {room(R"({"noBedReturnTimeRanges":[null]})"), false},
      {R"({"roomList":{"a":1}})", false},
      {R"({"roomList":[5]})", false},
      {R"({"roomList":[{"sensor":[]}]})", false},
      {R"({"roomList":[{"sensor":{"settings":1}}]})", false},
      {"[1]", false},
      {"null", false},
  };
  for (const Case& c : cases) {
    const std::string fromJson = outcome(
        [&] { return PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(base::json::parseJsonLenient(c.text)); });
    const std::string fromText = outcome([&] { return PutRoomsetCreateRequest::fromTextWithTimeRangeRepair(c.text); });
    EXPECT_EQ(fromText, fromJson) << c.text;
    EXPECT_EQ(fromText.starts_with("record "), c.reads) << fromText;
  }
}

TEST(OpenApiRoomRecordsTest, ReadQuirksAndFailures) {
  struct Case {
    std::string (*read)(const Json&);
    void (*fails)(const Json&, std::string_view);
    const char* input;
    const char* written;  // nullptr: the read fails at `path`
    const char* path = "";
  };
#define WIRE_CASE(T) &writtenBack<T>, &expectReadFails<T>
  const Case cases[] = {
      // Lists read as [] when absent and are written; bedExitTimeRanges alone stays absent.
      {WIRE_CASE(Room), R"({"admissionList":null})", R"({"authorizedUserOIDList":[],"admissionList":[]})"},
      {WIRE_CASE(PutRoomsetCreateRequest), "{}", R"({"authorizedUserOIDList":[],"roomList":[]})"},
      {WIRE_CASE(Alert), R"({"moderation":null})", R"({"triggerContextImages":[]})"},
      {WIRE_CASE(Admission), "{}", R"({"report":[]})"},
      {WIRE_CASE(RoomSensorSettings), R"({"bedExitTimeRanges":null})", "{}"},
      {WIRE_CASE(RoomSensorSettings), R"({"bedExitTimeRanges":[]})", R"({"bedExitTimeRanges":[]})"},
      {WIRE_CASE(Moderation), "{}", "{}"},
      {WIRE_CASE(Handling), R"({"createdAt":null,"code":3})", R"({"code":3})"},
      // Integers from any number, integer part; reals stay reals; unknown and miscased keys are dropped.
      {WIRE_CASE(Room), R"({"version":7.9,"dashboardPosition":-2.5,"Label":"x"})",
       R"({"version":7,"dashboardPosition":-2,"authorizedUserOIDList":[],"admissionList":[]})"},
      {WIRE_CASE(Sensor), R"({"wanSignal":-61.0,"responseTime4g":3})", R"({"wanSignal":-61,"responseTime4g":3.0})"},
      {WIRE_CASE(Moderation), R"({"viewedVideoFrames":40.0})", R"({"viewedVideoFrames":40})"},
      {WIRE_CASE(RoomSensorSettings),
       R"({"bedExitTimeRanges":[{"startHourLocalTime":22.0,"startMinuteLocalTime":0,"endHourLocalTime":6.9,"endMinuteLocalTime":30}]})",
       R"({"bedExitTimeRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":6,"endMinuteLocalTime":30}]})"},
      // Free values are kept as received, of any JSON type.
      {WIRE_CASE(Sensor), R"({"ulvicore":[1,"a",{"z":1,"b":2}]})", R"({"ulvicore":[1,"a",{"z":1,"b":2}]})"},
      {WIRE_CASE(Sensor), R"({"ulvicore":"core-7"})", R"({"ulvicore":"core-7"})"},
      {WIRE_CASE(CloseFollowUp), R"({"startTime":"22:00","endTime":"7"})", R"({"startTime":"22:00","endTime":"7"})"},
      {WIRE_CASE(RoomContinuousRecording), R"({"lastUdate":"2024-03-01T12:00:00+02:00"})",
       R"({"lastUdate":"2024-03-01T10:00:00.000Z"})"},
      // Wrong JSON types fail the whole read, at any depth.
      {WIRE_CASE(ContextImage), R"({"createdAt":1709259240})", nullptr, "createdAt"},
      {WIRE_CASE(Room), R"({"authorizedUserOIDList":["u",null]})", nullptr, "authorizedUserOIDList[1]"},
      {WIRE_CASE(Room), R"({"version":"7"})", nullptr, "version"},
      {WIRE_CASE(Room), R"({"lastPreviewImage":"img"})", nullptr, "lastPreviewImage"},
      {WIRE_CASE(Room), R"({"admissionList":[{"alert":{"triggerContextImages":[{},3]}}]})", nullptr,
       "admissionList[0].alert.triggerContextImages[1]"},
      {WIRE_CASE(Room), R"({"admissionList":[{"alert":{"handling":{"createdAt":"soon"}}}]})", nullptr,
       "admissionList[0].alert.handling.createdAt"},
      {WIRE_CASE(Room),
       R"({"sensor":{"settings":{"bedExitTimeRanges":[{"startHourLocalTime":"22","startMinuteLocalTime":0,"endHourLocalTime":6,"endMinuteLocalTime":30}]}}})",
       nullptr, "sensor.settings.bedExitTimeRanges[0].startHourLocalTime"},
      {WIRE_CASE(Room), R"({"sensor":{"settings":{"bedExitTimeRanges":{}}}})", nullptr,
       "sensor.settings.bedExitTimeRanges"},
      {WIRE_CASE(PutRoomsetCreateRequest), R"({"roomList":[{},{"sensor":{"settings":{"enabled":"true"}}}]})", nullptr,
       "roomList[1].sensor.settings.enabled"},
      {WIRE_CASE(AlertDetails),
       R"({"id":"a","date":"2024-03-01T02:14:00Z","type":5,"roomset":"rs","organizationLabel":"o","validation":"v","moderation":"m","hasvideo":true,"detection":"d","twilioList":[{},null]})",
       nullptr, "twilioList[1]"},
  };
#undef WIRE_CASE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.written) {
      EXPECT_EQ(c.read(json(c.input)), c.written);
    } else {
      c.fails(json(c.input), c.path);
    }
  }
}

// Each required member, absent or null, fails the read, also inside a nested record.
TEST(OpenApiRoomRecordsTest, RequiredMembersMustBePresent) {
  const Json details = json(R"({"id":"al-1","date":"2024-03-01T02:14:00.000Z","type":5,"roomset":"Les Acacias",
      "organizationLabel":"org-est","validation":"validated","moderation":"done",
      "twilioList":[{"sid":"CA1","status":"completed"},"SM2",3],"hasvideo":false,"tags":{"b":[1,2],"a":null},
      "detection":"fall","children":[]})");
  const Json range =
      json(R"({"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":6,"endMinuteLocalTime":30})");
  expectRoundTrip<AlertDetails>(details);
  EXPECT_EQ(AlertDetails::fromJson(details).toJson().dump(), details.dump());
  EXPECT_EQ(RoomSensorSettings$BedExitTimeRanges$Item::fromJson(range).toJson().dump(), range.dump());

  auto expectEachRequired = [](const Json& complete, std::vector<std::string> keys, auto fails) {
    for (const std::string& key : keys) {
      SCOPED_TRACE(key);
      Json absent = complete;
      absent.erase(key);
      fails(absent, key);
      Json null = complete;
      null[key] = nullptr;
      fails(null, key);
    }
  };
  expectEachRequired(
      details,
      {"id", "date", "type", "roomset", "organizationLabel", "validation", "moderation", "hasvideo", "detection"},
      &expectReadFails<AlertDetails>);
  expectEachRequired(range, {"startHourLocalTime", "startMinuteLocalTime", "endHourLocalTime", "endMinuteLocalTime"},
                     &expectReadFails<RoomSensorSettings$BedExitTimeRanges$Item>);

  // A missing member of a nested detail fails the outer one too; nested details come back in order.
  Json nested = details;
  Json second = details;
  second["detection"] = "bed exit";
  nested["children"] = Json::array({details, second});
  EXPECT_EQ(AlertDetails::fromJson(nested).toJson().dump(), nested.dump());
  nested["children"][1].erase("detection");
  expectReadFails<AlertDetails>(nested, "children[1].detection");
}

TEST(OpenApiRoomRecordsTest, OnlyAConfirmedUnhandledRaisedAlertIsActive) {
  struct Case {
    const char* alert;
    bool active;
  };
  const Case cases[] = {
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":true}})", true},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":true},"handling":{"code":3},"autoHandling":{}})",
       true},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":true},"handled":{"createdAt":"2024-03-01T02:20:00Z"}})",
       true},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":true},"handling":{"createdAt":"2024-03-01T02:16:00Z"}})",
       false},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":true},"autoHandling":{"createdAt":"2024-03-01T02:16:00Z"}})",
       false},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{"trueAlert":false}})", false},
      {R"({"createdAt":"2024-03-01T02:14:00Z","moderation":{}})", false},
      {R"({"createdAt":"2024-03-01T02:14:00Z"})", false},
      {R"({"moderation":{"trueAlert":true}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    EXPECT_EQ(Alert::fromJson(json(c.alert)).isActive(), c.active);
  }
}

TEST(OpenApiRoomRecordsTest, EqualityIsByValueAndTypesStayApartFromTheCoreServer) {
  const Json roomJson = fixtureRoomsets()[0]["roomList"][1];
  const Room a = Room::fromJson(roomJson);
  const Room b = Room::fromJson(roomJson);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  const Json reordered = json(R"({"authorizedUserOIDList":["u-2","u-1"]})");
  EXPECT_FALSE(Room::fromJson(reordered) == Room::fromJson(json(R"({"authorizedUserOIDList":["u-1","u-2"]})")));
  // A free value compares whatever the order of its object's keys.
  EXPECT_TRUE(Sensor::fromJson(json(R"({"ulvicore":{"a":1,"b":2}})")) ==
              Sensor::fromJson(json(R"({"ulvicore":{"b":2,"a":1.0}})")));
  // Namesakes of the two servers are distinct types that do not compare.
  static_assert(!std::equality_comparable_with<Sensor, ulvicore::Sensor>);
  EXPECT_NE(Sensor::wireSchema().name(), ulvicore::Sensor::wireSchema().name());
}

// Every record linked into this program reads a generated sample with every member set and writes it back
// key for key, with equal records and hashes.
TEST(OpenApiRoomRecordsTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvi::wire;
  const auto names = tevra::test::expectCatalogRoundTrips();
  tevra::test::expectNamesRegistered(
      names, {"openapi::PutRoomsetCreateRequest", "openapi::Room", "openapi::RoomSensor", "openapi::RoomSensorSettings",
              "openapi::RoomSensorSettings$BedExitTimeRanges$Item", "openapi::Sensor", "openapi::Admission",
              "openapi::Alert", "openapi::AlertDetails", "openapi::CloseFollowUp", "openapi::PostScheduleRequest",
              "openapi::RoomRoomOIDSyncCmdPost$Response", "openapi::AskPreviewEvaluationData"});
}

}  // namespace
}  // namespace openapi
