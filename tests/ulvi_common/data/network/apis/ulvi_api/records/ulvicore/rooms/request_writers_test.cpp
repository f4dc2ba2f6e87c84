// The bodies the program sends: exactly the keys, order and values each writer gives, the short-poll
// request built from held roomsets, and the schedule content text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_fixture.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::json;

std::vector<Roomset> heldRoomsets() {
  const Json answer = tevra::test::shortPollAnswer();
  std::vector<Roomset> out;
  for (const Json& j : answer["data"]["roomsetList"]) out.push_back(Roomset::fromJson(j));
  return out;
}

TEST(RequestWritersTest, ShortPollRequestsFromHeldRoomsets) {
  EXPECT_EQ(ShortPollRequest::full("org-nord").toJson().dump(),
            R"({"roomsetList":[],"user":{"version":0},"augmented":true,"organizationLabel":"org-nord"})");
  EXPECT_EQ(ShortPollRequest::full(std::nullopt).toJson().dump(),
            R"({"roomsetList":[],"user":{"version":0},"augmented":true})");

  const auto held = heldRoomsets();
  EXPECT_EQ(ShortPollRequest::incremental(held, "org-nord").toJson().dump(),
            R"({"roomsetList":[)"
            R"({"oid":"rs-a","version":102,"roomList":[)"
            R"({"oid":"r-201","version":41,"admissionList":[{"id":4101,"version":12},{"id":3990,"version":3}]},)"
            R"({"oid":"r-202","version":5,"admissionList":[]},)"
            R"({"oid":"r-203","version":17,"admissionList":[{"id":4150,"version":8}]}]},)"
            R"({"oid":"rs-b","version":9,"roomList":[)"
            R"({"oid":"r-101","version":1,"admissionList":[]},)"
            R"({"oid":"r-102","version":4,"admissionList":[{"id":5001,"version":1}]},)"
            R"({"oid":"r-103","version":2,"admissionList":[]}]}],)"
            R"("user":{"version":0},"organizationLabel":"org-nord"})");

  // Versions missing from a held record are left out; lists stay.
  const Roomset bare{.roomList = {Room{.admissionList = {Admission{.version = 2}}, .oid = "r-x"}}};
  EXPECT_EQ(ShortPollRequest::incremental({bare}, std::nullopt).toJson().dump(),
            R"({"roomsetList":[{"roomList":[{"oid":"r-x","admissionList":[{"version":2}]}]}],"user":{"version":0}})");

  // Same versions in the same order are equal; in another order they are not.
  auto reversed = held;
  std::swap(reversed[0], reversed[1]);
  EXPECT_TRUE(ShortPollRequest::incremental(held, "o") == ShortPollRequest::incremental(heldRoomsets(), "o"));
  EXPECT_FALSE(ShortPollRequest::incremental(held, "o") == ShortPollRequest::incremental(reversed, "o"));
}

TEST(RequestWritersTest, BodiesWriteExactlyTheirKeys) {
  const ulvi::wire::DateTime at = *ulvi::wire::parseDateTime("2024-03-01T10:00:00Z");
  struct Case {
    const char* what;
    Json written;
    const char* expected;
  };
  const Case cases[] = {
      {"event-stream token request", GetSSEUrlRequest{.organizationLabel = "org-nord", .tool = "tevra"}.toJson(),
       R"({"fingerprint":"","organizationLabel":"org-nord","tool":"tevra"})"},
      {"room move", PostRoomUpdateRequest{.oid = "r-1", .roomsetOID = "rs-2"}.toJson(),
       R"({"oid":"r-1","roomsetOID":"rs-2"})"},
      {"room update",
       PostRoomUpdateRequest{
           .oid = "r-1",
           .dashboardPosition = 4,
           .label = "204",
           .externalID = "E",
           .spokenTextOverride = RoomUpdateMultilingualSpokenTextOverride{.fr = "quatre", .de = "vier"}}
           .toJson(),
       R"({"oid":"r-1","dashboardPosition":4,"label":"204","externalID":"E","spokenTextOverride":{"fr":"quatre","de":"vier"}})"},
      {"spoken names, English and German",
       RoomUpdateMultilingualSpokenTextOverride{.en = "four", .de = "vier"}.toJson(), R"({"en":"four","de":"vier"})"},
      {"preview request", AskPreviewEvaluationData{}.toJson(), "{}"},
      {"room version without stays", RoomVersion{.oid = "r-1", .version = 3}.toJson(),
       R"({"oid":"r-1","version":3,"admissionList":[]})"},
      {"roomset version without rooms", RoomsetVersion{.oid = "rs-1"}.toJson(), R"({"oid":"rs-1","roomList":[]})"},
      {"stay version without version", AdmissionVersion{.id = 12}.toJson(), R"({"id":12})"},
      {"bed-exit time ranges", PostScheduleRequest{}.toJson(),
       R"({"scheduleBuilderType":"gtkmm","scheduleBuilderContent":""})"},
      {"threshold first",
       PostTimeRangesAndThresholdRequest{.longTermMissingDurationThreshold = 30, .scheduleBuilderContent = "c"}
           .toJson(),
       R"({"longTermMissingDurationThreshold":30,"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"c"})"},
      {"built definition", ScheduleDefinition::ofContent("c").toJson(),
       R"({"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"c"})"},
      {"roomset creation", PutRoomsetCreateRequest{.label = "Les Ormes"}.toJson(), R"({"label":"Les Ormes"})"},
      {"user rights",
       PutRoomsetCreateRequest{.authorizedUserOIDList = std::vector<std::string>{"u-1", "u-2"}, .oid = "rs-1"}.toJson(),
       R"({"authorizedUserOIDList":["u-1","u-2"],"oid":"rs-1"})"},
      {"location with a building", Location{.building = "B"}.toJson(), R"({"building":"B"})"},
      {"statistics query", AlertFilter{.org = "org-nord", .from = at, .to = at}.toJson(),
       R"({"org":"org-nord","from":"2024-03-01T10:00:00.000Z","to":"2024-03-01T10:00:00.000Z"})"},
      {"statistics query with empty filters",
       AlertFilter{.roomFilterValues = std::vector<std::string>{}, .roomSetFilterValues = std::vector<std::string>{}}
           .toJson(),
       R"({"roomFilterValues":[],"roomSetFilterValues":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.written.dump(), c.expected);
  }
  // Sent definitions read back with an empty Schedule, which the program-built one leaves unset.
  const auto built = ScheduleDefinition::ofContent("c");
  EXPECT_FALSE(ScheduleDefinition::fromJson(built.toJson()) == built);
}

TEST(RequestWritersTest, ScheduleContent) {
  const Json night =
      json(R"({"enableAllDays":true,"enabledDays":[],"startTime":"22:00","endTime":"06:30","start_hour":22,)"
           R"("start_minute":0,"end_hour":6,"end_minute":30,"alwaysEnabled":false})");
  const Json mondaysAllDay =
      json(R"({"enableAllDays":false,"enabledDays":[1],"startTime":"00:00","endTime":"00:00","start_hour":0,)"
           R"("start_minute":0,"end_hour":0,"end_minute":0,"alwaysEnabled":true})");
  Json everyDayAllDay = mondaysAllDay;
  everyDayAllDay["enableAllDays"] = true;
  struct Case {
    Json items;
    std::string content;  // empty: only checks that the schedule is not always on
  };
  const Case cases[] = {
      {Json::array(), R"({"alwaysEnabled":false,"items":[]})"},
      {Json(), R"({"alwaysEnabled":false,"items":[]})"},
      {Json::array({night}), std::string(R"({"alwaysEnabled":false,"items":[)") + night.dump() + "]}"},
      {Json::array({mondaysAllDay}), ""},
      {Json::array({night, everyDayAllDay}), R"({"alwaysEnabled":true,"items":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.dump());
    const std::string content = scheduleBuilderContent(c.items);
    if (!c.content.empty()) {
      EXPECT_EQ(content, c.content);
    } else {
      EXPECT_EQ(json(content)["alwaysEnabled"], false);  // one day only: not always on
    }
  }
}

}  // namespace
}  // namespace ulvicore
