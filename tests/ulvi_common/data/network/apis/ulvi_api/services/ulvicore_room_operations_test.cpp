// The core server's roomset, room and sensor operations against a loopback server: what goes on the wire
// and what comes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::ulvi_api {
namespace {

using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

std::shared_ptr<base::net::HttpClient> loopbackHttp() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

class UlvicoreRoomOperationsTest : public ::testing::Test {
 protected:
  FakeServer server;
  // A base URL with a path, as the core server's instances have.
  std::shared_ptr<SwaggerUlvicore> service = SwaggerUlvicore::create(server.url("/core/"), loopbackHttp(), {});
};

// A room identifier with the characters that would split a path or start a query.
const std::string kOid = "r/1?x";
const std::string kEncodedOid = "r%2F1%3Fx";

struct WireCase {
  std::string name;
  std::function<base::net::HttpResponse(SwaggerUlvicore&)> send;  // runs the operation, gives the HTTP answer
  std::string method;
  std::string path;   // as sent (percent-encoded), below the base path
  std::string query;  // raw, "" for none
  std::string body;   // compact JSON text, "" for no body (and then no content type)
};

template <class Op>
std::function<base::net::HttpResponse(SwaggerUlvicore&)> sending(Op op) {
  return [op](SwaggerUlvicore& s) { return driveGlib(op(s)).http; };
}

std::vector<WireCase> wireCases() {
  const std::string room = "/room/" + kEncodedOid;
  std::vector<WireCase> cases = {
      {"roomsetPut",
       sending([](SwaggerUlvicore& s) { return s.roomsetPut({.label = "Aile B", .organizationLabel = "org"}); }), "PUT",
       "/roomset", "", R"({"label":"Aile B","organizationLabel":"org"})"},
      {"roomsetPost", sending([](SwaggerUlvicore& s) {
         return s.roomsetPost({.authorizedUserOIDList = std::vector<std::string>{"u1"}, .oid = "s1"});
       }),
       "POST", "/roomset", "", R"({"authorizedUserOIDList":["u1"],"oid":"s1"})"},
      {"roomsetRoomsetOIDDelete", sending([](SwaggerUlvicore& s) { return s.roomsetRoomsetOIDDelete("set/7?a=b"); }),
       "DELETE", "/roomset/set%2F7%3Fa%3Db", "", ""},
      {"roomPost", sending([](SwaggerUlvicore& s) { return s.roomPost({.oid = "r1", .roomsetOID = "s2"}); }), "POST",
       "/room", "", R"({"oid":"r1","roomsetOID":"s2"})"},
      {"bedExitTimeRanges", sending([](SwaggerUlvicore& s) {
         return s.roomRoomOidSensorSettingsBedExitTimeRangesPost(kOid, {.scheduleBuilderContent = "c1"});
       }),
       "POST", room + "/sensor/settings/bed-exit-time-ranges", "",
       R"({"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"c1"})"},
      {"longTermMissingTimeRanges", sending([](SwaggerUlvicore& s) {
         return s.roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
             kOid, {.longTermMissingDurationThreshold = 30, .scheduleBuilderContent = "c2"});
       }),
       "POST", room + "/sensor/settings/long-term-missing-time-ranges", "",
       R"({"longTermMissingDurationThreshold":30,"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"c2"})"},
      {"noBedReturnTimeRanges", sending([](SwaggerUlvicore& s) {
         return s.roomRoomOidSensorSettingsNoBedReturnTimeRangesPost(
             kOid, {.longTermMissingDurationThreshold = 45, .scheduleBuilderContent = "c3"});
       }),
       "POST", room + "/sensor/settings/no-bed-return-time-ranges", "",
       R"({"longTermMissingDurationThreshold":45,"scheduleBuilderType":"gtkmm","scheduleBuilderContent":"c3"})"},
      {"snoozeAlert", sending([](SwaggerUlvicore& s) { return s.roomRoomOidSnoozeAlertPost(kOid); }), "POST",
       room + "/snooze-alert", "", ""},
      {"unsnoozeAlert", sending([](SwaggerUlvicore& s) { return s.roomRoomOidUnsnoozeAlertPost(kOid); }), "POST",
       room + "/unsnooze-alert", "", ""},
      {"takeInCharge", sending([](SwaggerUlvicore& s) { return s.roomRoomOidTakeInChargePost(kOid, {}); }), "POST",
       room + "/take-in-charge", "", R"({"NotificationId":""})"},
      {"syncPreview", sending([](SwaggerUlvicore& s) { return s.roomRoomOidSyncPreviewPost(kOid, {}); }), "POST",
       room + "/sync-preview", "", "{}"},
      {"bcmd", sending([](SwaggerUlvicore& s) {
         return s.roomRoomOidBcmdPost(kOid, {.author = "care", .command = "nmcli dev wifi list"});
       }),
       "POST", room + "/bcmd", "", R"({"author":"care","command":"nmcli dev wifi list"})"},
      {"wifiScan", sending([](SwaggerUlvicore& s) { return s.roomRoomOidWifiScanPost(kOid); }), "POST",
       room + "/wifi-scan", "", ""},
      {"wifiDelete",
       sending([](SwaggerUlvicore& s) { return s.roomRoomOidWifiDeletePost(kOid, {.connectionId = "home wifi"}); }),
       "POST", room + "/wifi-delete", "", R"({"connectionId":"home wifi"})"},
      {"enrichedRooms", sending([](SwaggerUlvicore& s) { return s.adminEntitiesEnrichedRoomsGet("Zorg & Co/B"); }),
       "GET", "/admin/entities/enriched/rooms", "organizationLabel=Zorg%20%26%20Co%2FB&take=500", ""},
      {"enrichedRoomsWithoutLabel",
       sending([](SwaggerUlvicore& s) { return s.adminEntitiesEnrichedRoomsGet(std::nullopt); }), "GET",
       "/admin/entities/enriched/rooms", "take=500", ""},
      {"enrichedRoomPut", sending([](SwaggerUlvicore& s) {
         return s.adminEntitiesEnrichedRoomsRoomIdPut("room/9", {.sensorSettingsEnvironmentType = "toilet"});
       }),
       "PUT", "/admin/entities/enriched/rooms/room%2F9", "", R"({"sensorSettingsEnvironmentType":"toilet"})"},
  };
  // The ten detection switches: bodiless POSTs whose path ends in -on or -off.
  using Switch =
      UlvicoreRoomOperations::RoomCall<ulvicore::ULVIResponseBoolean> (UlvicoreRoomOperations::*)(std::string);
  const std::vector<std::pair<std::string, Switch>> switches = {
      {"enabled-on", &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnabledOnPost},
      {"enabled-off", &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnabledOffPost},
      {"enable-bed-exit-detection-on", &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableBedExitDetectionOnPost},
      {"enable-bed-exit-detection-off",
       &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableBedExitDetectionOffPost},
      {"enable-long-term-missing-detection-on",
       &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableLongTermMissingDetectionOnPost},
      {"enable-long-term-missing-detection-off",
       &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableLongTermMissingDetectionOffPost},
      {"enable-no-bed-return-detection-on",
       &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableNoBedReturnDetectionOnPost},
      {"enable-no-bed-return-detection-off",
       &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableNoBedReturnDetectionOffPost},
      {"enable-follow-up-on", &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableFollowUpOnPost},
      {"enable-follow-up-off", &UlvicoreRoomOperations::roomRoomOidSensorSettingsEnableFollowUpOffPost},
  };
  for (const auto& [suffix, op] : switches) {
    cases.push_back({suffix, sending([op = op](SwaggerUlvicore& s) { return (s.*op)(kOid); }), "POST",
                     room + "/sensor/settings/" + suffix, "", ""});
  }
  return cases;
}

TEST_F(UlvicoreRoomOperationsTest, SendsMethodPathQueryAndBody) {
  server.route("*", "*", Reply::json(R"({"status":200})"));
  for (const WireCase& c : wireCases()) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    const base::net::HttpResponse answer = c.send(*service);
    EXPECT_EQ(answer.status, 200);
    // The URL as the client sent it: the recorded path is the server's decoded one.
    EXPECT_EQ(answer.finalUrl, server.url("/core" + c.path) + (c.query.empty() ? "" : "?" + c.query));
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest& got = server.requests().front();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.query, c.query);  // a "?" inside a path argument started no query
    EXPECT_EQ(got.body, c.body);
    if (c.body.empty()) {
      EXPECT_FALSE(got.headers.has("content-type"));
    } else {
      EXPECT_EQ(got.headers.get("content-type"), "application/json");
    }
  }
}

TEST_F(UlvicoreRoomOperationsTest, DecodesRecordAnswers) {
  server.route("POST", "/core/room/*/wifi-up",
               Reply::json(R"({"data":{"ok":true,"exitCode":0,"stdout":"up"},"status":200,"message":"done"})"));
  server.route("POST", "/core/room/*/take-in-charge",
               Reply::json(R"({"data":{"Outcome":true,"BeginHandlingData":{"BeginHandlingdBy":"nurse"}}})"));
  server.route("GET", "/core/admin/entities/enriched/rooms",
               Reply::json(R"({"data":{"entities":[{"id":"r1","label":"A","sensorIsOnline":1},{"id":"r2"}],)"
                           R"("totalCount":2,"take":500},"status":200})"));

  auto up = driveGlib(service->roomRoomOidWifiUpPost(kOid, {.connectionId = "c"}));
  ASSERT_TRUE(up.body && up.body->data);
  EXPECT_EQ(up.body->data->ok, true);
  EXPECT_EQ(up.body->data->exitCode, 0);
  EXPECT_EQ(up.body->data->stdOut, "up");
  EXPECT_EQ(up.body->message, "done");
  EXPECT_FALSE(up.error);

  auto taken = driveGlib(service->roomRoomOidTakeInChargePost(kOid, {}));
  ASSERT_TRUE(taken.body && taken.body->data && taken.body->data->beginHandlingData);
  EXPECT_EQ(taken.body->data->outcome, true);
  EXPECT_EQ(taken.body->data->beginHandlingData->beginHandlingdBy, "nurse");

  // The enriched rooms come as a list of records inside the envelope.
  auto rooms = driveGlib(service->adminEntitiesEnrichedRoomsGet("org"));
  ASSERT_TRUE(rooms.body && rooms.body->data);
  const auto& entities = rooms.body->data->entities;
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].id, "r1");
  EXPECT_EQ(entities[0].sensorIsOnline, 1);
  EXPECT_EQ(entities[1].id, "r2");
  EXPECT_FALSE(entities[1].label);
  EXPECT_EQ(rooms.body->data->totalCount, 2);
}

TEST_F(UlvicoreRoomOperationsTest, FailedAndEmptyAnswersAreNoFailureOfTheOperation) {
  const std::string refused = R"({"status":409,"message":"already taken","code":4012})";
  server.route("POST", "/core/room/*/take-in-charge", Reply::json(refused, 409));
  server.route("DELETE", "/core/roomset/*", Reply::text("Not Found", 404));
  server.route("POST", "/core/room/*/sensor/settings/enabled-on", Reply::text("", 204));

  // A refusal keeps its raw text as the error, for the caller to read the code from.
  auto taken = driveGlib(service->roomRoomOidTakeInChargePost(kOid, {}));
  EXPECT_FALSE(taken.isSuccessful());
  EXPECT_EQ(taken.statusCode(), 409);
  EXPECT_FALSE(taken.body);
  EXPECT_EQ(taken.error, refused);

  auto deleted = driveGlib(service->roomsetRoomsetOIDDelete("gone"));
  EXPECT_EQ(deleted.statusCode(), 404);
  EXPECT_FALSE(deleted.body);
  EXPECT_EQ(deleted.error, "Not Found");

  // A switch the server accepts without a body: successful, nothing decoded, no error.
  auto enabled = driveGlib(service->roomRoomOidSensorSettingsEnabledOnPost(kOid));
  EXPECT_TRUE(enabled.isSuccessful());
  EXPECT_FALSE(enabled.body);
  EXPECT_FALSE(enabled.error);
}

}  // namespace
}  // namespace ulvi::ulvi_api
