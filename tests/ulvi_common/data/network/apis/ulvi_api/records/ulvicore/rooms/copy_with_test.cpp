// Copies with changes: a given value replaces its member, an absent one keeps it, nothing is ever cleared,
// members without an argument always come from the copied record, and the copied record stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"

namespace ulvicore {
namespace {

using base::json::Json;
using Keys = std::vector<std::string>;

const Json& roomsetJson() {
  static const Json answer = tevra::test::shortPollAnswer();
  return answer["data"]["roomsetList"][0];
}

// The top-level keys whose written values differ, in the order of `after`, then those only `before` has.
Keys changedKeys(const Json& before, const Json& after) {
  Keys keys;
  for (const auto& [key, value] : after.items()) {
    if (!before.contains(key) || before[key] != value) keys.push_back(key);
  }
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) keys.push_back(key);
  }
  return keys;
}

template <class T>
struct Case {
  const char* what;
  T (*copy)(const T&);
  Keys changed;
};

template <class T>
void expectCopies(const T& base, const std::vector<Case<T>>& cases) {
  const Json before = base.toJson();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const T copy = c.copy(base);
    EXPECT_EQ(changedKeys(before, copy.toJson()), c.changed);
    EXPECT_EQ(copy == base, c.changed.empty());
    EXPECT_EQ(base.toJson(), before);  // the copied record is unchanged
  }
}

TEST(CopyWithTest, Room) {
  const Room base = Room::fromJson(roomsetJson()["roomList"][0]);
  expectCopies<Room>(
      base,
      {
          {"nothing given", [](const Room& r) { return r.copyWith({}); }, {}},
          {"label", [](const Room& r) { return r.copyWith({.label = "201b"}); }, {"label"}},
          {"position, identifier and version",
           [](const Room& r) { return r.copyWith({.dashboardPosition = 9, .externalID = "E-9", .version = 42}); },
           {"dashboardPosition", "externalID", "version"}},
          {"same label", [](const Room& r) { return r.copyWith({.label = "201"}); }, {}},
          {"spoken names",
           [](const Room& r) { return r.copyWith({.spokenTextOverride = MultilingualText{.en = "x"}}); },
           {"spokenTextOverride"}},
          {"sensor", [](const Room& r) { return r.copyWith({.sensor = RoomSensor{.status = false}}); }, {"sensor"}},
      });
  // An absent member can be set.
  const Room bare = Room::fromJson(roomsetJson()["roomList"][1]);
  EXPECT_EQ(bare.copyWith({.externalID = "E-202"}).toJson()["externalID"], "E-202");
}

TEST(CopyWithTest, RoomSensorSettings) {
  const RoomSensorSettings base = *Room::fromJson(roomsetJson()["roomList"][0]).sensor->settings;
  const auto schedule = ScheduleDefinition::ofContent(R"({"alwaysEnabled":true,"items":null})");
  expectCopies<RoomSensorSettings>(
      base, {
                {"nothing given", [](const RoomSensorSettings& s) { return s.copyWith({}); }, {}},
                {"bed exit off",
                 [](const RoomSensorSettings& s) { return s.copyWith({.enableBedExitDetection = false}); },
                 {"enableBedExitDetection"}},
                {"bed-exit schedule saved",
                 [](const RoomSensorSettings& s) {
                   return s.copyWith({.bedExitScheduleDefinition = ScheduleDefinition::ofContent("{}"),
                                      .enableBedExitDetection = true});
                 },
                 {"bedExitScheduleDefinition"}},
                {"every argument",
                 [](const RoomSensorSettings& s) {
                   const auto def = ScheduleDefinition::ofContent("new");
                   return s.copyWith({.bedExitScheduleDefinition = def,
                                      .enableBedExitDetection = false,
                                      .enableFallDetection = false,
                                      .enableFollowUp = false,
                                      .enableLongTermMissingDetection = false,
                                      .enableNoBedReturnDetection = true,
                                      .enableWanderingDetection = true,
                                      .longTermMissingDurationThreshold = 21,
                                      .longTermMissingScheduleDefinition = def,
                                      .noBedReturnDurationThreshold = 46,
                                      .noBedReturnScheduleDefinition = def});
                 },
                 // fallScheduleDefinition, wanderingDurationThreshold and the other members have no argument.
                 {"enableFallDetection", "enableBedExitDetection", "bedExitScheduleDefinition",
                  "enableLongTermMissingDetection", "longTermMissingScheduleDefinition",
                  "longTermMissingDurationThreshold", "enableNoBedReturnDetection", "noBedReturnScheduleDefinition",
                  "noBedReturnDurationThreshold", "enableWanderingDetection", "enableFollowUp"}},
            });
  // A definition the program builds writes its builder type and content only.
  EXPECT_EQ(base.copyWith({.noBedReturnScheduleDefinition = schedule}).toJson()["noBedReturnScheduleDefinition"].dump(),
            R"({"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"{\"alwaysEnabled\":true,\"items\":null}"})");
}

TEST(CopyWithTest, RoomSensor) {
  const RoomSensor base = *Room::fromJson(roomsetJson()["roomList"][0]).sensor;
  expectCopies<RoomSensor>(
      base,
      {
          {"no settings", [](const RoomSensor& s) { return s.copyWith({}); }, {}},
          {"settings",
           [](const RoomSensor& s) { return s.copyWith({.settings = RoomSensorSettings{.enableFollowUp = false}}); },
           {"settings"}},
      });
}

TEST(CopyWithTest, PutRoomsetCreateRequest) {
  using Put = PutRoomsetCreateRequest;
  const Put base = Put::fromJson(roomsetJson());
  expectCopies<Put>(
      base,
      {
          {"nothing given", [](const Put& p) { return p.copyWith({}); }, {}},
          {"label", [](const Put& p) { return p.copyWith({.label = "Les Ormes"}); }, {"label"}},
          // The saved follow-up window reaches the held record at once.
          {"follow-up window",
           [](const Put& p) {
             return p.copyWith({.featureCloseFollowUpAlways = true, .featureCloseFollowUpWindowMinutes = 15});
           },
           {"featureCloseFollowUpAlways", "featureCloseFollowUpWindowMinutes"}},
          {"empty lists replace",
           [](const Put& p) { return p.copyWith({.authorizedUserOIDList = Keys{}, .roomList = SharedList<Room>{}}); },
           {"authorizedUserOIDList", "roomList"}},
          {"every argument",
           [](const Put& p) {
             return p.copyWith({.label = "L",
                                .location = Location{.level = "3"},
                                .featureFallEnabled = false,
                                .featureBedexitEnabled = false,
                                .featureLongTermMissingEnabled = false,
                                .featureNoBedReturnEnabled = true,
                                .featureWanderingEnabled = true,
                                .featureCloseFollowUpEnabled = false,
                                .featureCloseFollowUpAlways = true,
                                .featureCloseFollowUpWindowMinutes = 45,
                                .featureWeeklyReportEnabled = false,
                                .featureMonthlyReportEnabled = true,
                                .featureYearlyReportEnabled = true,
                                .weeklyReportDayOfWeek = 5,
                                .timezone = "UTC",
                                .organizationLabel = "org-sud",
                                .authorizedUserOIDList = Keys{"u-3"},
                                .roomList = SharedList<Room>{Room{.label = "x"}},
                                .migrationId = "m"});
           },
           // createdAt, oid and version have no argument.
           {"label", "location", "featureFallEnabled", "featureBedexitEnabled", "featureLongTermMissingEnabled",
            "featureNoBedReturnEnabled", "featureWanderingEnabled", "featureCloseFollowUpEnabled",
            "featureCloseFollowUpAlways", "featureCloseFollowUpWindowMinutes", "featureWeeklyReportEnabled",
            "featureMonthlyReportEnabled", "featureYearlyReportEnabled", "weeklyReportDayOfWeek", "timezone",
            "organizationLabel", "authorizedUserOIDList", "roomList", "migrationId"}},
      });
  // A creation body without lists stays without them.
  EXPECT_EQ(Put{.label = "A"}.copyWith({.timezone = "UTC"}).toJson().dump(), R"({"label":"A","timezone":"UTC"})");
}

}  // namespace
}  // namespace ulvicore
