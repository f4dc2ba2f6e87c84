// The open API operations against a loopback FakeServer: what goes on the wire and what comes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/post_kiosk_event_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"

namespace ulvi::ulvi_api {
namespace {

using base::json::Json;
using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<Swagger> openApi(const std::string& baseUrl,
                                 std::vector<std::shared_ptr<rest::Interceptor>> interceptors = {}) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return Swagger::create(baseUrl, std::make_shared<base::net::SoupHttpClient>(options), std::move(interceptors));
}

ulvi::wire::DateTime utc(const char* text) { return *ulvi::wire::parseDateTime(text); }

class OpenApiOperationsTest : public ::testing::Test {
 protected:
  FakeServer server;
  std::shared_ptr<Swagger> api = openApi(server.baseUrl());
};

TEST_F(OpenApiOperationsTest, RequestsCarryMethodPathQueryAndBody) {
  struct Case {
    const char* name;
    // Sends the operation and gives the URL the answer came from.
    std::function<std::string(Swagger&)> send;
    std::string method;
    std::string path;   // as sent, percent-encoded
    std::string query;  // in the order sent
    std::string body;   // empty: no body and no content type
  };
  const std::vector<Case> cases = {
      {"user list of an organization", [](Swagger& s) { return driveGlib(s.userGet("Care Home/1")).http.finalUrl; },
       "GET", "/user", "organizationLabel=Care%20Home%2F1", ""},
      {"user list without organization", [](Swagger& s) { return driveGlib(s.userGet(std::nullopt)).http.finalUrl; },
       "GET", "/user", "", ""},
      {"user delete, identifier with / and ?",
       [](Swagger& s) { return driveGlib(s.userUserOidDelete("u/1?x")).http.finalUrl; }, "DELETE", "/user/u%2F1%3Fx",
       "", ""},
      {"login body is written in clear, not masked",
       [](Swagger& s) {
         return driveGlib(s.userAuthenticatePost({.username = "ann", .password = "pw", .organizationLabel = "*"}))
             .http.finalUrl;
       },
       "POST", "/user/authenticate", "", R"({"username":"ann","password":"pw","organizationLabel":"*"})"},
      {"user update sends only the members set",
       [](Swagger& s) { return driveGlib(s.userPost({.oid = "u1", .organizationLabel = "org"})).http.finalUrl; },
       "POST", "/user", "", R"({"oid":"u1","organizationLabel":"org"})"},
      {"reset token in the path with a body",
       [](Swagger& s) { return driveGlib(s.userPrTokenPost("t/k", {.password = "new"})).http.finalUrl; }, "POST",
       "/user/pr/t%2Fk", "", R"({"password":"new"})"},
      {"invitations of an organization", [](Swagger& s) { return driveGlib(s.userInvitationGet("org")).http.finalUrl; },
       "GET", "/user/invitation", "organizationLabel=org", ""},
      {"version of the staging environment",
       [](Swagger& s) { return driveGlib(s.versionGet(openapi::VersionGetEnvironment::staging)).http.finalUrl; }, "GET",
       "/version", "environment=staging", ""},
      {"version without environment", [](Swagger& s) { return driveGlib(s.versionGet(std::nullopt)).http.finalUrl; },
       "GET", "/version", "", ""},
      {"alert report: fixed page first, dates in UTC",
       [](Swagger& s) {
         return driveGlib(s.reportNgGet(utc("2026-03-01T08:00:00Z"), utc("2026-03-02T08:00:00.5Z"), "org a"))
             .http.finalUrl;
       },
       "GET", "/report/ng",
       "perPage=200&page=0&since=2026-03-01T08%3A00%3A00.000Z&to=2026-03-02T08%3A00%3A00.500Z&org=org%20a", ""},
      {"alert report without range",
       [](Swagger& s) { return driveGlib(s.reportNgGet(std::nullopt, std::nullopt, "o")).http.finalUrl; }, "GET",
       "/report/ng", "perPage=200&page=0&org=o", ""},
      {"statistics: org first, texts as given, absent left out",
       [](Swagger& s) { return driveGlib(s.reportStatisticsGet("o", "2026-03-01", std::nullopt)).http.finalUrl; },
       "GET", "/report/statistics", "org=o&since=2026-03-01", ""},
      {"roomset delete", [](Swagger& s) { return driveGlib(s.roomsetRoomsetOIDDelete("rs 1")).http.finalUrl; },
       "DELETE", "/roomset/rs%201", "", ""},
      {"bed-exit switch on is the one switch with a body",
       [](Swagger& s) {
         return driveGlib(s.roomRoomOidSensorSettingsEnableBedExitDetectionOnPost("r/1", {})).http.finalUrl;
       },
       "POST", "/room/r%2F1/sensor/settings/enable-bed-exit-detection-on", "", R"({"bedExitDetectionType":1})"},
      {"bed-exit switch off has none",
       [](Swagger& s) {
         return driveGlib(s.roomRoomOidSensorSettingsEnableBedExitDetectionOffPost("r1")).http.finalUrl;
       },
       "POST", "/room/r1/sensor/settings/enable-bed-exit-detection-off", "", ""},
      {"detection switch on",
       [](Swagger& s) { return driveGlib(s.roomRoomOidSensorSettingsEnabledOnPost("r1")).http.finalUrl; }, "POST",
       "/room/r1/sensor/settings/enabled-on", "", ""},
      {"follow-up switch off",
       [](Swagger& s) { return driveGlib(s.roomRoomOidSensorSettingsEnableFollowUpOffPost("r1")).http.finalUrl; },
       "POST", "/room/r1/sensor/settings/enable-follow-up-off", "", ""},
      {"bed-exit schedule",
       [](Swagger& s) {
         openapi::PostScheduleRequest body{.bedExitTimeRanges = {{.startHourLocalTime = 22,
                                                                  .startMinuteLocalTime = 0,
                                                                  .endHourLocalTime = 7,
                                                                  .endMinuteLocalTime = 30}}};
         return driveGlib(s.roomRoomOidSensorSettingsBedExitTimeRangesPost("r1", body)).http.finalUrl;
       },
       "POST", "/room/r1/sensor/settings/bed-exit-time-ranges", "",
       R"({"bedExitTimeRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":7,)"
       R"("endMinuteLocalTime":30}]})"},
      {"take-in-charge sends no body",
       [](Swagger& s) { return driveGlib(s.roomRoomOidTakeInChargePost("r1")).http.finalUrl; }, "POST",
       "/room/r1/take-in-charge", "", ""},
      {"preview request is an empty object",
       [](Swagger& s) { return driveGlib(s.roomRoomOidSyncPreviewPost("r1", {})).http.finalUrl; }, "POST",
       "/room/r1/sync-preview", "", "{}"},
      {"sensor command",
       [](Swagger& s) {
         return driveGlib(s.roomRoomOIDSyncCmdPost("r1", {.source = "s", .cmdLine = "ls"})).http.finalUrl;
       },
       "POST", "/room/r1/sync-cmd", "", R"({"source":"s","cmdLine":"ls"})"},
      {"event-stream token",
       [](Swagger& s) {
         return driveGlib(s.shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization("org"))).http.finalUrl;
       },
       "POST", "/short-polling/spsseurl", "", R"({"fingerprint":"","organizationLabel":"org","tool":"tevra-kiosk"})"},
      {"notification events",
       [](Swagger& s) {
         openapi::ReportNotificationEventsPost$RequestBody body{.organizationLabel = "org",
                                                                .dateFrom = utc("2026-03-01T00:00:00Z"),
                                                                .dateTo = utc("2026-03-02T00:00:00Z")};
         return driveGlib(s.reportNotificationEventsPost(body)).http.finalUrl;
       },
       "POST", "/report/notification-events", "",
       R"({"organizationLabel":"org","dateFrom":"2026-03-01T00:00:00.000Z","dateTo":"2026-03-02T00:00:00.000Z",)"
       R"("page":1,"limit":50})"},
  };
  server.route("*", "*", Reply::json("{}"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    const std::string finalUrl = c.send(*api);
    ASSERT_EQ(server.requests().size(), 1u);
    const tevra::test::RecordedRequest& seen = server.requests()[0];
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(finalUrl, server.url(c.path) + (c.query.empty() ? "" : "?" + c.query));
    EXPECT_EQ(seen.query, c.query);
    EXPECT_EQ(seen.body, c.body);
    if (c.body.empty()) {
      EXPECT_FALSE(seen.headers.has("content-type"));
    } else {
      EXPECT_EQ(seen.headers.get("content-type"), "application/json");
    }
  }
}

TEST_F(OpenApiOperationsTest, VersionGetsTheCacheBusterAfterItsEnvironment) {
  auto busted = openApi(server.baseUrl(), {std::make_shared<rest::CacheBusterInterceptor>()});
  server.route("GET", "/version", Reply::json(R"({"version":"2.4.1"})"));
  rest::Response<openapi::VersionInfo> r = driveGlib(busted->versionGet(openapi::VersionGetEnvironment::staging));
  ASSERT_TRUE(r.body);
  EXPECT_EQ(r.body->version, "2.4.1");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].query.rfind("environment=staging&_t=", 0), 0u) << server.requests()[0].query;
}

TEST_F(OpenApiOperationsTest, RecordAnswersAreDecoded) {
  server.route("POST", "/short-polling/spsseurl", Reply::json(R"({"wka":5,"url":"tok"})"));
  server.route("GET", "/report/organizations-with-stats",
               Reply::json(R"({"status":200,"data":[{"organizationLabel":"a","fallCount":2},)"
                           R"({"organizationLabel":"b","isActive":false}]})"));
  server.route("POST", "/room/*/sync-cmd",
               Reply::json(R"({"status":200,"data":{"status":3,"stdout":"out","stderr":"err"}})"));
  server.route("PUT", "/user", Reply::json(R"({"data":{"username":"n1"},"status":200})"));

  auto sse = driveGlib(api->shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization("org")));
  ASSERT_TRUE(sse.body);
  EXPECT_EQ(sse.body->url, "tok");
  EXPECT_EQ(sse.body->wka, 5);

  auto orgs = driveGlib(api->reportOrganizationsWithStatsGet());
  ASSERT_TRUE(orgs.body);
  ASSERT_TRUE(orgs.body->data);
  ASSERT_EQ(orgs.body->data->size(), 2u);
  EXPECT_EQ((*orgs.body->data)[0].fallCount, 2);
  EXPECT_EQ((*orgs.body->data)[1].isActive, false);

  auto cmd =
      driveGlib(api->roomRoomOIDSyncCmdPost("r1", openapi::RoomRoomOIDSyncCmdPost$RequestBody::wifiNetworkListing()));
  ASSERT_TRUE(cmd.body);
  EXPECT_EQ(cmd.body->outcome(), (openapi::SyncCommandOutcome{3, "out", "err"}));

  auto created = driveGlib(api->userPut({.roomsetOID = "rs1", .username = "n1"}));
  ASSERT_TRUE(created.body);
  ASSERT_TRUE(created.body->data);
  EXPECT_EQ(created.body->data->username, "n1");
}

TEST_F(OpenApiOperationsTest, RawJsonAnswersAreTheParsedValue) {
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> body;  // dumped JSON; absent: no body
  };
  const std::vector<Case> cases = {
      {"object read by key", R"({"data":{"oid":"u1","role":2},"status":200})",
       R"({"data":{"oid":"u1","role":2},"status":200})"},
      {"array without its nulls", "[1, null, 2]", "[1,2]"},
      {"nested arrays likewise", R"([[1,null],null,{"a":[null]}])", R"([[1],{"a":[null]}])"},
      {"a bare value", "true", "true"},
      {"empty answer", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route("GET", "/user/whoami", Reply::json(c.answer));
    rest::Response<Json> r = driveGlib(api->userWhoamiGet());
    EXPECT_TRUE(r.isSuccessful());
    EXPECT_FALSE(r.error);
    ASSERT_EQ(r.body.has_value(), c.body.has_value());
    if (c.body) {
      EXPECT_EQ(base::json::dumpJson(*r.body), *c.body);
    }
  }
  // "Any JSON value" of the usage events: a text answer comes back as that text.
  server.route("POST", "/kiosk/ev", Reply::json(R"("stored")"));
  rest::Response<Json> ev = driveGlib(api->kioskEvPost({.action = "app_start", .path = "/application", .data = "x"}));
  ASSERT_TRUE(ev.body);
  EXPECT_EQ(*ev.body, Json("stored"));
}

TEST_F(OpenApiOperationsTest, FailedAnswersGiveTheRawTextAsError) {
  const std::string denied = R"({"status":401,"message":"Invalid credentials"})";
  server.route("POST", "/user/authenticate", Reply::json(denied, 401));
  server.route("GET", "/report/videourlng/*", Reply::text("gateway down", 502));

  auto login = driveGlib(api->userAuthenticatePost({.username = "ann", .password = "bad", .organizationLabel = "o"}));
  EXPECT_EQ(login.statusCode(), 401);
  EXPECT_FALSE(login.isSuccessful());
  EXPECT_FALSE(login.body);
  EXPECT_EQ(login.error, denied);

  // A record answer is not decoded either: the text is no video answer and must not fail the call.
  auto video = driveGlib(api->reportVideourlngCaptureOIDGet("c1"));
  EXPECT_EQ(video.statusCode(), 502);
  EXPECT_FALSE(video.body);
  EXPECT_EQ(video.error, "gateway down");
}

}  // namespace
}  // namespace ulvi::ulvi_api
