// The bodies the program sends to the open API about rooms and roomsets, text for text, and the reading of
// the sync-command answer into the command's outcome.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"

namespace openapi {
namespace {

using tevra::test::json;

TEST(OpenApiRequestWritersTest, BodiesWriteExactlyTheirKeys) {
  using Spoken = RoomUpdateMultilingualSpokenTextOverride;
  struct Case {
    const char* what;
    std::string written;
    const char* expected;
  };
  const Case cases[] = {
      {"room move", PostRoomUpdateRequest{.oid = "or-1", .roomsetOID = "rs-2"}.toString(),
       R"({"oid":"or-1","roomsetOID":"rs-2"})"},
      {"room move and rename", PostRoomUpdateRequest{.oid = "or-1", .roomsetOID = "rs-2", .label = "12"}.toString(),
       R"({"oid":"or-1","roomsetOID":"rs-2","label":"12"})"},
      {"room position", PostRoomUpdateRequest{.oid = "or-1", .dashboardPosition = 1}.toString(),
       R"({"oid":"or-1","dashboardPosition":1})"},
      {"room edit",
       PostRoomUpdateRequest{.oid = "or-1",
                             .dashboardPosition = 2,
                             .label = "12",
                             .externalID = "sotra-12",
                             .spokenTextOverride = Spoken{.fr = "douze", .nl = "twaalf", .en = "twelve", .de = "zwölf"}}
           .toString(),
       R"({"oid":"or-1","dashboardPosition":2,"label":"12","externalID":"sotra-12","spokenTextOverride":{"fr":"douze","nl":"twaalf","en":"twelve","de":"zwölf"}})"},
      {"two spoken names", Spoken{.en = "twelve", .de = "zwölf"}.toString(), R"({"en":"twelve","de":"zwölf"})"},
      {"spoken name in one language", MultilingualText{.en = "twelve"}.toString(), R"({"en":"twelve"})"},
      {"roomset rights",
       PutRoomsetCreateRequest{.oid = "rs-1", .authorizedUserOIDList = std::vector<std::string>{"ou-1", "ou-2"}}
           .toString(),
       R"({"oid":"rs-1","authorizedUserOIDList":["ou-1","ou-2"]})"},
      {"roomset creation",
       PutRoomsetCreateRequest{.label = "Les Ormes",
                               .location = Location{.building = "Sud", .level = "0"},
                               .featureBedexitEnabled = true,
                               .featureLongTermMissingEnabled = false,
                               .featureCloseFollowUpEnabled = true,
                               .timezone = "Europe/Brussels",
                               .organizationLabel = "org-est"}
           .toString(),
       R"({"label":"Les Ormes","location":{"building":"Sud","level":"0"},"featureBedexitEnabled":true,"featureLongTermMissingEnabled":false,"featureCloseFollowUpEnabled":true,"timezone":"Europe/Brussels","organizationLabel":"org-est"})"},
      {"sensor command", RoomRoomOIDSyncCmdPost$RequestBody::wifiNetworkListing().toString(),
       R"({"source":"sotra_app","cmdLine":"nmcli -t -f IN-USE,BSSID,SSID,MODE,CHAN,RATE,SIGNAL,BARS,SECURITY device wifi list"})"},
      {"required texts are written even when empty", RoomRoomOIDSyncCmdPost$RequestBody{}.toString(),
       R"({"source":"","cmdLine":""})"},
      {"bed exit on", RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody{}.toString(),
       R"({"bedExitDetectionType":1})"},
      {"bed-exit schedule", PostScheduleRequest{.bedExitTimeRanges = {{8, 0, 12, 0}, {14, 30, 18, 0}}}.toString(),
       R"({"bedExitTimeRanges":[{"startHourLocalTime":8,"startMinuteLocalTime":0,"endHourLocalTime":12,"endMinuteLocalTime":0},{"startHourLocalTime":14,"startMinuteLocalTime":30,"endHourLocalTime":18,"endMinuteLocalTime":0}]})"},
      {"empty bed-exit schedule", PostScheduleRequest{}.toString(), R"({"bedExitTimeRanges":[]})"},
      {"preview request", AskPreviewEvaluationData{}.toString(), "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.written, c.expected);
  }
}

TEST(OpenApiRequestWritersTest, SyncCommandAnswerGivesTheOutcomeOnlyWithData) {
  struct Case {
    const char* answer;
    std::optional<SyncCommandOutcome> outcome;
  };
  const Case cases[] = {
      {R"({"status":200,"data":{"date":"2024-03-01T10:00:00.000Z","author":"sotra_app","status":0,"command":"nmcli","result":"ok","enddate":"2024-03-01T10:00:02.500Z","stdout":"*:AA\\:BB:care-net\n","stderr":""}})",
       SyncCommandOutcome{0, "*:AA\\:BB:care-net\n", ""}},
      {R"({"data":{"status":10.0,"stderr":"Error: NetworkManager is not running."}})",
       SyncCommandOutcome{10, "", "Error: NetworkManager is not running."}},
      {R"({"data":{"stdout":"x"}})", SyncCommandOutcome{0, "x", ""}},  // no exit code: 0
      {R"({"status":200,"data":{}})", SyncCommandOutcome{0, "", ""}},
      // Without data nothing says the command ran: a failure, not an empty success.
      {R"({"status":200})", std::nullopt},
      {R"({"status":200,"data":null})", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const auto answer = RoomRoomOIDSyncCmdPost$Response::fromJson(json(c.answer));
    EXPECT_EQ(answer.outcome(), c.outcome);
    tevra::test::expectRoundTrip<RoomRoomOIDSyncCmdPost$Response>(json(c.answer));
  }
  tevra::test::expectReadFails<RoomRoomOIDSyncCmdPost$Response>(json(R"({"data":{"status":"0"}})"), "data.status");
  tevra::test::expectReadFails<RoomRoomOIDSyncCmdPost$Response>(json(R"({"data":"done"})"), "data");
}

}  // namespace
}  // namespace openapi
