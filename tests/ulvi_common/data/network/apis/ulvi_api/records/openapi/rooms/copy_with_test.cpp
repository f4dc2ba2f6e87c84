// Copies with changes: a given value replaces its member, an absent one keeps it, nothing is ever cleared,
// members without an argument always come from the copied record, the copied record stays as it was, and a
// detection change through the three levels (settings, sensor link, room) touches only what it sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"

namespace openapi {
namespace {

using base::json::Json;
using Keys = std::vector<std::string>;
using Range = RoomSensorSettings::TimeRangeItem;

// Parses the first roomset of the shared short-poll answer once, on the first call, and hands out
// the same const record afterwards. Every test compares against this one record, so references
// into it stay valid for the whole run.
const PutRoomsetCreateRequest& heldRoomset() {
  static const PutRoomsetCreateRequest roomset = PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(
      tevra::test::openapi_rooms::shortPollAnswer()["data"]["roomsetList"][0]);
  return roomset;
}
// Dereferences the optional room list and indexes it without a check, so the fixture has to keep
// its rooms in place: the tests rely on positions 0 to 3, each for a particular shape of sensor
// link.
const Room& heldRoom(std::size_t i) { return (*heldRoomset().roomList)[i]; }

// The top-level keys whose written values differ, in the order of `after`, then those only `before` has.
Keys changedKeys(const Json& before, const Json& after) {
  Keys keys;
  for (const auto& [key, value] : after.items()) {
    // The contains check comes first so that before[key] is read only for a key it has. A key that
    // is new in the copy counts as changed, as "externalID" would for a room that had none.
    if (!before.contains(key) || before[key] != value) keys.push_back(key);
  }
  // Catches members a copy has lost. Without this pass a copy that dropped a value would look
  // unchanged, because the loop above visits only the keys that are still written.
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) keys.push_back(key);
  }
  return keys;
}

// One row of a copy table. The copy is a plain function pointer, so the lambdas in the tables
// cannot capture anything and take all they need from the record passed in.
template <class T>
struct Case {
  const char* what;
  T (*copy)(const T&);
  Keys changed;
};

// Runs each row against the same base record. The base is written to JSON once, before any copy,
// and that snapshot serves both to find what the copy changed and to show that the base did not
// move.
template <class T>
void expectCopies(const T& base, const std::vector<Case<T>>& cases) {
  const Json before = base.toJson();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const T copy = c.copy(base);
    // The comparison includes order: the expected keys must stand in the order the record writes
    // them, not the order of the arguments. The settings case below gives bedExitTimeRanges first
    // but expects it last.
    EXPECT_EQ(changedKeys(before, copy.toJson()), c.changed);
    // Ties operator== to the written form: a copy equals its base exactly when no key changed. A
    // member that equality sees but toJson does not write, or the reverse, would show up here.
    EXPECT_EQ(copy == base, c.changed.empty());
    EXPECT_EQ(base.toJson(), before);  // the copied record is unchanged
  }
}

TEST(OpenApiCopyWithTest, Room) {
  expectCopies<Room>(heldRoom(0),
                     {
                         {"nothing given", [](const Room& r) { return r.copyWith({}); }, {}},
                         {"label", [](const Room& r) { return r.copyWith({.label = "101b"}); }, {"label"}},
                         {"position and external identifier",
                          [](const Room& r) { return r.copyWith({.dashboardPosition = 9, .externalID = "sotra-9"}); },
                          {"dashboardPosition", "externalID"}},
                         {"sensor link",
                          [](const Room& r) { return r.copyWith({.sensor = RoomSensor{.status = false}}); },
                          {"sensor"}},
                     });
  // Spoken names are replaced whole: the languages the new text lacks are gone.
  const Room spoken = heldRoom(0).copyWith({.spokenTextOverride = MultilingualText{.en = "one oh one", .de = "eins"}});
  // Only the two given languages are expected, so the new text is not merged with the one already
  // held.
  EXPECT_EQ(spoken.toJson()["spokenTextOverride"].dump(), R"({"en":"one oh one","de":"eins"})");
  // An absent member can be set; the stays are shared, not copied.
  EXPECT_EQ(heldRoom(1).copyWith({.externalID = "sotra-102"}).externalID, "sotra-102");
  // Checks identity of the list, not equal content: a deep copy would pass an equality check but
  // fail this one.
  EXPECT_TRUE(heldRoom(0).copyWith({.label = "x"}).admissionList.sharesWith(heldRoom(0).admissionList));
}

TEST(OpenApiCopyWithTest, RoomSensorSettingsAndLink) {
  const RoomSensorSettings& settings = *heldRoom(0).sensor->settings;
  expectCopies<RoomSensorSettings>(
      settings, {
                    {"nothing given", [](const RoomSensorSettings& s) { return s.copyWith({}); }, {}},
                    {"fall detection off",
                     [](const RoomSensorSettings& s) { return s.copyWith({.enabled = false}); },
                     {"enabled"}},
                    {"bed-exit schedule",
                     [](const RoomSensorSettings& s) {
                       // The flag is given as true, yet only the ranges are expected to change,
                       // because the held settings already have bed-exit detection on. Were the
                       // fixture to turn it off, "enableBedExitDetection" would join the list.
                       return s.copyWith(
                           {.bedExitTimeRanges = std::vector<Range>{{8, 0, 12, 0}}, .enableBedExitDetection = true});
                     },
                     {"bedExitTimeRanges"}},
                    {"every argument",
                     [](const RoomSensorSettings& s) {
                       // The empty range list is a given value, not an absent one, so it replaces
                       // the held ranges. Designated initializers must follow the declaration
                       // order of the members, which fixes the order here.
                       return s.copyWith({.bedExitTimeRanges = std::vector<Range>{},
                                          .enableBedExitDetection = false,
                                          .enableFollowUp = true,
                                          .enabled = false});
                     },
                     // enableBedExitDetectionType and the other members have no argument.
                     {"enabled", "enableBedExitDetection", "enableFollowUp", "bedExitTimeRanges"}},
                });
  expectCopies<RoomSensor>(
      *heldRoom(0).sensor,
      {
          {"no settings", [](const RoomSensor& s) { return s.copyWith({}); }, {}},
          {"settings",
           [](const RoomSensor& s) { return s.copyWith({.settings = RoomSensorSettings{.enabled = false}}); },
           {"settings"}},
      });
}

TEST(OpenApiCopyWithTest, DetectionChangeThroughTheThreeLevelsChangesOnlyItsFlag) {
  // Hides the Case template above within this test, since these rows carry a set of changes and a
  // JSON path instead of a copy function.
  struct Case {
    const char* what;
    RoomSensorSettings::Changes changes;
    const char* path;  // the one written value that changes, or nullptr
    const char* value;
  };
  const Case cases[] = {
      {"follow-up on", {.enableFollowUp = true}, "/sensor/settings/enableFollowUp", "true"},
      {"fall detection on, as it already is", {.enabled = true}, nullptr, nullptr},
      {"bed exit off", {.enableBedExitDetection = false}, "/sensor/settings/enableBedExitDetection", "false"},
      {"bed-exit schedule saved",
       {.bedExitTimeRanges = std::vector<Range>{{8, 0, 12, 0}}, .enableBedExitDetection = true},
       "/sensor/settings/bedExitTimeRanges",
       R"([{"startHourLocalTime":8,"startMinuteLocalTime":0,"endHourLocalTime":12,"endMinuteLocalTime":0}])"},
  };
  const Room& held = heldRoom(0);
  const Json before = held.toJson();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Room changed = held.copyWithSensorSettings(c.changes);
    // The expected room is the written original with at most one value patched in. For "follow-up
    // on", only /sensor/settings/enableFollowUp becomes true; a row with a null path expects the
    // original text unchanged.
    Json expected = before;
    if (c.path) expected[Json::json_pointer(c.path)] = tevra::test::json(c.value);
    // Compares the dumped text of the whole room, so a change at any level outside the path fails
    // too.
    EXPECT_EQ(changed.toJson().dump(), expected.dump());
    EXPECT_TRUE(changed.admissionList.sharesWith(held.admissionList));
    EXPECT_EQ(held.toJson(), before);
  }
  // A room whose link has no settings, or that has no link, stays equal to itself.
  for (const Room& bare : {heldRoom(2), Room{.oid = "or-9"}}) {
    SCOPED_TRACE(bare.toString());
    // Guards the premise of the loop: if the fixture gave this room settings, the test stops here
    // instead of failing on the equality below for a misleading reason.
    ASSERT_FALSE(bare.sensor && bare.sensor->settings);
    // The change has nothing to apply to, and no settings are created to hold it.
    EXPECT_TRUE(bare.copyWithSensorSettings({.enableFollowUp = true}) == bare);
  }
  // Settings without bed-exit ranges keep none after another change.
  EXPECT_FALSE(heldRoom(3)
                   .copyWithSensorSettings({.enabled = false})
                   .toJson()["sensor"]["settings"]
                   .contains("bedExitTimeRanges"));
}

TEST(OpenApiCopyWithTest, PutRoomsetCreateRequest) {
  using Put = PutRoomsetCreateRequest;
  expectCopies<Put>(
      heldRoomset(),
      {
          {"nothing given", [](const Put& p) { return p.copyWith({}); }, {}},
          {"label", [](const Put& p) { return p.copyWith({.label = "Les Ormes"}); }, {"label"}},
          {"empty lists replace",
           [](const Put& p) { return p.copyWith({.authorizedUserOIDList = Keys{}, .roomList = SharedList<Room>{}}); },
           {"authorizedUserOIDList", "roomList"}},
          {"every argument",
           [](const Put& p) {
             // Each value must differ from the one held, because a key counts as changed only when
             // its written value does. A fixture edit that makes one of them equal shortens the
             // found list and fails this case.
             return p.copyWith({.label = "L",
                                .location = Location{.level = "3"},
                                .featureFallEnabled = false,
                                .featureBedexitEnabled = false,
                                .featureLongTermMissingEnabled = true,
                                .featureNoBedReturnEnabled = true,
                                .featureWanderingEnabled = true,
                                .featureCloseFollowUpEnabled = false,
                                .featureWeeklyReportEnabled = false,
                                .featureMonthlyReportEnabled = true,
                                .featureYearlyReportEnabled = true,
                                .weeklyReportDayOfWeek = 5,
                                .timezone = "UTC",
                                .organizationLabel = "org-sud",
                                .authorizedUserOIDList = Keys{"ou-3"},
                                .roomList = SharedList<Room>{Room{.label = "x"}},
                                .isReadyForMigration = true});
           },
           // oid, version and createdAt have no argument.
           {"label", "location", "featureFallEnabled", "featureBedexitEnabled", "featureLongTermMissingEnabled",
            "featureNoBedReturnEnabled", "featureWanderingEnabled", "featureCloseFollowUpEnabled",
            "featureWeeklyReportEnabled", "featureMonthlyReportEnabled", "featureYearlyReportEnabled",
            "weeklyReportDayOfWeek", "timezone", "organizationLabel", "authorizedUserOIDList", "roomList",
            "isReadyForMigration"}},
      });
  // Changing the label leaves the copy pointing at the same rooms as the held roomset.
  EXPECT_TRUE(heldRoomset().copyWith({.label = "x"}).roomList->sharesWith(*heldRoomset().roomList));
  // A creation body without lists stays without them.
  EXPECT_EQ(Put{.label = "A"}.copyWith({.timezone = "UTC"}).toJson().dump(), R"({"label":"A","timezone":"UTC"})");
}

}  // namespace
}  // namespace openapi
