// Rooms, roomsets, their sensors, settings, schedules, stays and alerts: the hand-written short-poll answer
// reads and writes back text for text, the read quirks of the records, the front-state codes, event-stream
// patches of a written room, and lists shared between copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using tevra::test::shortPollAnswer;

const Json& fixtureRoomsets() {
  static const Json answer = shortPollAnswer();
  return answer["data"]["roomsetList"];
}
const Json& fixtureRoom(std::size_t roomset, std::size_t room) { return fixtureRoomsets()[roomset]["roomList"][room]; }

TEST(RoomRecordsTest, ShortPollAnswerReadsAndWritesBackTextForText) {
  std::vector<Roomset> roomsets;
  for (const Json& j : fixtureRoomsets()) {
    roomsets.push_back(Roomset::fromJson(j));
    EXPECT_EQ(roomsets.back().toJson().dump(), j.dump());
    // The event stream's roomset record has the same keys and writes the same text.
    EXPECT_EQ(PutRoomsetCreateRequest::fromJson(j).toJson().dump(), j.dump());
    expectRoundTrip<Roomset>(j);
    expectRoundTrip<PutRoomsetCreateRequest>(j);
  }
  ASSERT_EQ(roomsets.size(), 2u);
  ASSERT_EQ(roomsets[0].roomList.size(), 3u);
  ASSERT_EQ(roomsets[1].roomList.size(), 3u);

  const Room& room = roomsets[0].roomList[0];
  ASSERT_EQ(room.admissionList.size(), 2u);
  const Admission& stay = room.admissionList[0];
  EXPECT_EQ(stay.id, 4101);
  ASSERT_TRUE(stay.alert.has_value());
  EXPECT_EQ(stay.alert->id, "A-1");
  ASSERT_EQ(stay.alert->triggerContextImages.size(), 2u);
  EXPECT_EQ(stay.alert->triggerContextImages[1].createdAt, 1709259241000);
  EXPECT_EQ(stay.alert->moderation->trueAlert, true);
  EXPECT_EQ(stay.alert->handling->username, "carer.ana");
  EXPECT_EQ(stay.closeFollowUp->startTime, "21:00");
  EXPECT_EQ(stay.report.at(0).captureId, "cap-1");
  EXPECT_EQ(room.admissionList[1].alert, std::nullopt);

  const RoomSensorSettings& settings = *room.sensor->settings;
  EXPECT_EQ(settings.bedExitScheduleDefinition->scheduleBuilderType, std::string(kScheduleBuilderType));
  EXPECT_EQ(settings.fallScheduleDefinition->schedule, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(settings.continuousRecording->lastUdate->utc, true);
  EXPECT_EQ(room.lastInstalledDate->utc, false);  // no zone: local time, written back without Z
  EXPECT_EQ(room.frontstate, FrontState::value_2);
  EXPECT_EQ(roomsets[0].roomList[1].frontstate, FrontState::value_minus_1);
  EXPECT_EQ(room.userSensor->wanSignal, -61);
  EXPECT_EQ(room.spokenTextOverride->nl, "kamer tweehonderd een");
}

template <class T>
std::string writtenBack(const Json& input) {
  return T::fromJson(input).toJson().dump();
}

// What each record writes back for an input, or where its read fails.
TEST(RoomRecordsTest, ReadQuirksAndFailures) {
  struct Case {
    std::string (*read)(const Json&);
    void (*fails)(const Json&, std::string_view);
    const char* input;
    const char* written;  // nullptr: the read fails at `path`
    const char* path = "";
  };
#define WIRE_CASE(T) &writtenBack<T>, &expectReadFails<T>
  const Case cases[] = {
      // Lists of records and of texts are always written, also for an object without keys.
      {WIRE_CASE(Room), "{}", R"({"authorizedUserOIDList":[],"admissionList":[]})"},
      {WIRE_CASE(Roomset), R"({"roomList":null})", R"({"authorizedUserOIDList":[],"roomList":[]})"},
      {WIRE_CASE(PutRoomsetCreateRequest), "{}", R"({"authorizedUserOIDList":[],"roomList":[]})"},
      {WIRE_CASE(Alert), R"({"moderation":null})", R"({"triggerContextImages":[]})"},
      {WIRE_CASE(Admission), "{}", R"({"report":[]})"},
      {WIRE_CASE(ScheduleDefinition), "{}", R"({"Schedule":[]})"},
      {WIRE_CASE(RoomSensor), "{}", "{}"},
      {WIRE_CASE(RoomSensorSettings), "{}", "{}"},
      {WIRE_CASE(RoomSensorError), "{}", "{}"},
      {WIRE_CASE(RoomContinuousRecording), "{}", "{}"},
      // Keys match exactly; integers come from any number.
      {WIRE_CASE(Room), R"({"frontState":2,"dashboardPosition":3.0,"version":12.0})",
       R"({"dashboardPosition":3,"authorizedUserOIDList":[],"admissionList":[],"version":12})"},
      {WIRE_CASE(Roomset),
       R"({"featureBedExitEnabled":true,"featureBedexitEnabled":false,"featureCloseFollowUpWindowMinutes":15.0,"weeklyReportDayOfWeek":1.0})",
       R"({"featureBedexitEnabled":false,"featureCloseFollowUpWindowMinutes":15,"weeklyReportDayOfWeek":1,"authorizedUserOIDList":[],"roomList":[]})"},
      {WIRE_CASE(RoomContinuousRecording), R"({"lastUpdate":"2024-03-01T10:00:00Z"})", "{}"},
      {WIRE_CASE(RoomContinuousRecording), R"({"lastUdate":"2024-03-01T12:00:00+02:00","enableRGB":true})",
       R"({"enableRGB":true,"lastUdate":"2024-03-01T10:00:00.000Z"})"},
      {WIRE_CASE(ScheduleDefinition), R"({"scheduleId":"x","Schedule":[true,false]})", R"({"Schedule":[true,false]})"},
      {WIRE_CASE(TimeData), R"({"days":1,"Hours":2,"minutes":3.9,"seconds":4})",
       R"({"Hours":2,"minutes":3,"seconds":4})"},
      {WIRE_CASE(RoomSensor), R"({"isOnline":-1.0})", R"({"isOnline":-1})"},
      {WIRE_CASE(RoomSensorSettings), R"({"longTermMissingDurationThreshold":20.0})",
       R"({"longTermMissingDurationThreshold":20})"},
      {WIRE_CASE(ContextImage), R"({"createdAt":1709259240000.0})", R"({"createdAt":1709259240000})"},
      {WIRE_CASE(CloseFollowUp), R"({"startTime":"21:00","endTime":"7"})", R"({"startTime":"21:00","endTime":"7"})"},
      {WIRE_CASE(RoomAlerts), R"({"fallRate":null,"totalBEAlerts":2.0})", R"({"totalBEAlerts":2})"},
      {WIRE_CASE(GetSSEUrlAnswer), R"({"url":"tok","other":1})", R"({"url":"tok"})"},
      {WIRE_CASE(GetSSEUrlAnswer), R"({"ska":15000.0,"wka":2.5})", R"({"wka":2,"ska":15000})"},
      // Wrong JSON types fail the whole read, at any depth.
      {WIRE_CASE(ContextImage), R"({"createdAt":"2024-03-01T00:00:00Z"})", nullptr, "createdAt"},
      {WIRE_CASE(ScheduleDefinition), R"({"Schedule":[true,1]})", nullptr, "Schedule[1]"},
      {WIRE_CASE(ScheduleDefinition), R"({"Schedule":true})", nullptr, "Schedule"},
      {WIRE_CASE(Room), R"({"label":5})", nullptr, "label"},
      {WIRE_CASE(Room), R"({"authorizedUserOIDList":["u",null]})", nullptr, "authorizedUserOIDList[1]"},
      {WIRE_CASE(Room), R"({"admissionList":{}})", nullptr, "admissionList"},
      {WIRE_CASE(Room), R"({"admissionList":[{},7]})", nullptr, "admissionList[1]"},
      {WIRE_CASE(Room), R"({"admissionList":[{"inDate":"yesterday"}]})", nullptr, "admissionList[0].inDate"},
      {WIRE_CASE(Room), R"({"sensor":{"settings":{"enableFallDetection":"yes"}}})", nullptr,
       "sensor.settings.enableFallDetection"},
      {WIRE_CASE(Room), R"({"sensor":{"settings":{"bedExitScheduleDefinition":{"Schedule":[0]}}}})", nullptr,
       "sensor.settings.bedExitScheduleDefinition.Schedule[0]"},
      {WIRE_CASE(Room), R"({"lastPreviewImage":"img"})", nullptr, "lastPreviewImage"},
      {WIRE_CASE(Room), R"({"admissionList":[{"alert":{"triggerContextImages":[{"height":"240"}]}}]})", nullptr,
       "admissionList[0].alert.triggerContextImages[0].height"},
      {WIRE_CASE(Roomset), R"({"roomList":[{},{"version":"7"}]})", nullptr, "roomList[1].version"},
      {WIRE_CASE(Roomset), R"({"location":["B"]})", nullptr, "location"},
      {WIRE_CASE(Roomset), R"({"featureFallEnabled":"true"})", nullptr, "featureFallEnabled"},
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

TEST(RoomRecordsTest, FrontStateCodes) {
  struct Case {
    const char* given;
    std::optional<FrontState> read;
  };
  const Case cases[] = {
      {"0", FrontState::value_0},
      {"9", FrontState::value_9},
      {"9.0", FrontState::value_9},
      {"15", FrontState::value_15},
      {"-1", FrontState::value_minus_1},
      {"-1.0", FrontState::value_minus_1},
      {"16", std::nullopt},
      {"-2", std::nullopt},
      {"2.5", std::nullopt},
      {R"("9")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[9]", std::nullopt},
      {R"({"v":9})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(frontStateNullableFromJson(json(c.given)), c.read);
    // In a room the same value never fails the read; an unknown one leaves the key out.
    const Room room = Room::fromJson(json(std::string(R"({"frontstate":)") + c.given + "}"));
    EXPECT_EQ(room.frontstate, c.read);
    const Json written = room.toJson();
    if (c.read) {
      EXPECT_EQ(written["frontstate"], ulvi::wire::enumToJson(*c.read));
      EXPECT_TRUE(written["frontstate"].is_number_integer());
    } else {
      EXPECT_FALSE(written.contains("frontstate"));
    }
  }
  EXPECT_EQ(ulvi::wire::enumToJson(FrontState::value_minus_1), json("-1"));
  EXPECT_EQ(toString(FrontState::value_minus_1), "FrontState.$value_1");
  EXPECT_EQ(toString(FrontState::value_12), "FrontState.value_12");
  // A member no read gives is left out.
  EXPECT_EQ((Room{.frontstate = FrontState::swaggerGeneratedUnknown}.toJson().contains("frontstate")), false);
}

// The event stream writes the held room, replaces one value and reads the object back.
TEST(RoomRecordsTest, PatchOfTheWrittenRoomChangesOnlyThePatchedValue) {
  const Room held = Room::fromJson(fixtureRoom(0, 0));
  const Json written = held.toJson();

  Json patched = written;
  patched[Json::json_pointer("/sensor/settings/enableBedExitDetection")] = false;
  const Room back = Room::fromJson(patched);
  const RoomSensor& sensor = *held.sensor;
  const Room expected = held.copyWith(
      {.sensor = sensor.copyWith({.settings = sensor.settings->copyWith({.enableBedExitDetection = false})})});
  EXPECT_TRUE(back == expected);
  EXPECT_FALSE(back == held);
  EXPECT_EQ(Json::diff(written, back.toJson()).dump(),
            R"([{"op":"replace","path":"/sensor/settings/enableBedExitDetection","value":false}])");

  // Patched values go through the reader's rules like a server message.
  enum Outcome { kWritten, kDropped, kFails };
  struct Case {
    const char* path;
    const char* value;
    Outcome outcome;
    const char* writtenBack = nullptr;
  };
  const Case cases[] = {
      {"/version", "42.0", kWritten, "42"},
      {"/frontstate", "14", kWritten, "14"},
      {"/frontstate", R"("9")", kDropped},  // not a code: the member is absent, not an error
      {"/admissionList/0/alert/snoozed", "true", kWritten, "true"},
      {"/lastOrientedDate", R"("2024-03-01T12:00:00+01:00")", kWritten, R"("2024-03-01T11:00:00.000Z")"},
      {"/lastOrientedDate", R"("soon")", kFails},
      {"/sensor/settings/enableFollowUp", R"("false")", kFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Json p = written;
    const Json::json_pointer pointer(c.path);
    p[pointer] = json(c.value);
    switch (c.outcome) {
      case kWritten:
        EXPECT_EQ(Room::fromJson(p).toJson()[pointer].dump(), c.writtenBack);
        break;
      case kDropped:
        EXPECT_FALSE(Room::fromJson(p).toJson().contains(pointer));
        break;
      case kFails:
        EXPECT_THROW((void)Room::fromJson(p), ulvi::wire::ReadError);
        break;
    }
  }
}

TEST(RoomRecordsTest, CopiesShareTheLargeListsAndStillCompareDeeply) {
  const Roomset roomset = Roomset::fromJson(fixtureRoomsets()[0]);
  const Roomset copy = roomset;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_TRUE(copy.roomList.sharesWith(roomset.roomList));

  const Room& room = roomset.roomList[0];
  const Room renamed = room.copyWith({.label = "201b", .sensor = room.sensor->copyWith({})});
  EXPECT_TRUE(renamed.admissionList.sharesWith(room.admissionList));
  EXPECT_TRUE(Alert(*room.admissionList[0].alert)
                  .triggerContextImages.sharesWith(room.admissionList[0].alert->triggerContextImages));

  const auto request = PutRoomsetCreateRequest::fromJson(fixtureRoomsets()[0]);
  EXPECT_TRUE(request.copyWith({.label = "x"}).roomList->sharesWith(*request.roomList));

  // Two reads hold different lists that are equal, element by element and in order.
  const Roomset again = Roomset::fromJson(fixtureRoomsets()[0]);
  EXPECT_FALSE(again.roomList.sharesWith(roomset.roomList));
  EXPECT_TRUE(again == roomset);
  EXPECT_EQ(again.hashCode(), roomset.hashCode());
  Roomset reordered = again;
  reordered.roomList = std::vector<Room>{again.roomList[1], again.roomList[0], again.roomList[2]};
  EXPECT_FALSE(reordered == roomset);
  // A list built by the program is equal to the same list read.
  Roomset built = again;
  built.roomList = std::vector<Room>(again.roomList.begin(), again.roomList.end());
  EXPECT_TRUE(built == roomset);
  EXPECT_EQ(built.hashCode(), roomset.hashCode());
}

TEST(RoomRecordsTest, StreamTokenIsMaskedInTheTextFormOnly) {
  const auto answer = GetSSEUrlAnswer::fromJson(json(R"({"ska":15000,"url":"tok-123"})"));
  EXPECT_EQ(answer.toJson().dump(), R"({"ska":15000,"url":"tok-123"})");
  EXPECT_EQ(answer.toString().find("tok-123"), std::string::npos) << answer.toString();
  EXPECT_NE(answer.toString().find(R"("url")"), std::string::npos);
  EXPECT_FALSE(answer == GetSSEUrlAnswer::fromJson(json(R"({"ska":15000,"url":"tok-124"})")));
}

// Every record linked into this program reads a generated sample with every member set and writes it back
// key for key, with equal records and hashes.
TEST(RoomRecordsTest, EveryRecordRoundTripsAFullSample) {
  using namespace ulvi::wire;
  const auto names = tevra::test::expectCatalogRoundTrips();
  tevra::test::expectNamesRegistered(
      names, {"ulvicore::Roomset", "ulvicore::PutRoomsetCreateRequest", "ulvicore::Room",
              "ulvicore::RoomSensorSettings", "ulvicore::ScheduleDefinition", "ulvicore::Admission", "ulvicore::Alert",
              "ulvicore::AlertFilter", "ulvicore::ShortPollRequest", "ulvicore::GetSSEUrlAnswer",
              "ULVIResponse<ulvicore::Room>", "ULVIResponse<ulvicore::Roomset>"});
}

}  // namespace
}  // namespace ulvicore
