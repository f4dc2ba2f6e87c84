// The core server's report, notification channel, message, customization and ticket operations against a
// loopback server: what goes on the wire, and how each kind of answer comes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace ulvi::ulvi_api {
namespace {

using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<SwaggerUlvicore> serviceFor(const FakeServer& server) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return SwaggerUlvicore::create(server.url("/api"), std::make_shared<base::net::SoupHttpClient>(options), {});
}

// Completes the operation and gives the URL it was sent to, percent-encoding kept.
template <class T>
std::string urlOf(base::async::Task<rest::Response<T>>&& call) {
  return driveGlib(std::move(call)).http.finalUrl;
}

template <class R>
std::string jsonOf(const R& record) {
  return base::json::dumpJson(record.toJson());
}

class UlvicoreReportOperationsTest : public ::testing::Test {
 protected:
  FakeServer server;
  std::shared_ptr<SwaggerUlvicore> api = serviceFor(server);
};

TEST_F(UlvicoreReportOperationsTest, RequestsCarryMethodPathQueryAndBody) {
  // Every object answer decodes as an envelope or raw JSON; the two list operations get an array.
  server.route("*", "/api/*", Reply::json("{}"));
  server.route("GET", "/api/ticketing", Reply::json("[]"));
  server.route("GET", "/api/ticketing/*/followers", Reply::json("[]"));

  ulvicore::NgAlertsRequest alerts{.org = "care", .since = "2026-01-01T00:00:00Z", .to = "2026-01-02T00:00:00Z"};
  ulvicore::NotificationChannelCreateRequest created{.label = "Night", .channelNotificationType = 3};
  ulvicore::NotificationChannelModel updated{.id = "ch1", .label = "Night", .channelNotificationType = 3};
  ulvicore::Customization customization{.name = "wifi", .organizationLabel = "care", .data = "[connection]"};
  ulvicore::CustomizationRequest install{.organizationLabel = "care", .roomsetId = "rs1", .customizationId = "c1"};
  ulvicore::PostTicketMessageRequest reply{.bodyHtml = "<p>ok</p>", .attachmentIds = {3}};

  struct Case {
    std::string name;
    std::function<std::string(SwaggerUlvicore&)> send;  // gives the URL sent
    std::string method;
    std::string path;   // after the base path, percent-encoding kept
    std::string query;  // as sent
    std::string body;   // JSON text; empty: no body and no content type
  };
  const std::vector<Case> cases = {
      {"ng alerts", [&](SwaggerUlvicore& s) { return urlOf(s.reportNgAlertsPost(alerts)); }, "POST",
       "/report/ng_alerts", "", jsonOf(alerts)},
      {"video url", [](SwaggerUlvicore& s) { return urlOf(s.reportVideourlCaptureOIDGet("cap/1?x")); }, "GET",
       "/report/videourl/cap%2F1%3Fx", "", ""},
      {"channel create", [&](SwaggerUlvicore& s) { return urlOf(s.notificationchannelPut(created)); }, "PUT",
       "/notificationchannel", "", jsonOf(created)},
      {"channel update", [&](SwaggerUlvicore& s) { return urlOf(s.notificationchannelPost(updated)); }, "POST",
       "/notificationchannel", "", jsonOf(updated)},
      {"channel delete",
       [](SwaggerUlvicore& s) { return urlOf(s.notificationchannelNotificationChannelIdDelete("ch/2")); }, "DELETE",
       "/notificationchannel/ch%2F2", "", ""},
      {"messages", [](SwaggerUlvicore& s) { return urlOf(s.messageGet("care home", "fr")); }, "GET", "/message",
       "organizationLabel=care%20home&lang=fr", ""},
      {"messages without organization", [](SwaggerUlvicore& s) { return urlOf(s.messageGet(std::nullopt, "nl")); },
       "GET", "/message", "lang=nl", ""},
      {"message impression", [](SwaggerUlvicore& s) { return urlOf(s.messageMessageIdTrackImpressionPost("m?1")); },
       "POST", "/message/m%3F1/track-impression", "", ""},
      {"message dismiss", [](SwaggerUlvicore& s) { return urlOf(s.messageMessageIdDismissPost("m1")); }, "POST",
       "/message/m1/dismiss", "", ""},
      {"customizations", [](SwaggerUlvicore& s) { return urlOf(s.customizationOrganizationLabelGet("care/x")); }, "GET",
       "/customization/care%2Fx", "", ""},
      {"customization create", [&](SwaggerUlvicore& s) { return urlOf(s.customizationPut(customization)); }, "PUT",
       "/customization", "", jsonOf(customization)},
      {"customization update", [&](SwaggerUlvicore& s) { return urlOf(s.customizationPost(customization)); }, "POST",
       "/customization", "", jsonOf(customization)},
      {"customization install", [&](SwaggerUlvicore& s) { return urlOf(s.customizationRequestPut(install)); }, "PUT",
       "/customization/request", "", jsonOf(install)},
      {"tickets", [](SwaggerUlvicore& s) { return urlOf(s.ticketingGet("mine", "open")); }, "GET", "/ticketing",
       "scope=mine&status=open&limit=200&offset=0", ""},
      {"tickets without scope", [](SwaggerUlvicore& s) { return urlOf(s.ticketingGet(std::nullopt, std::nullopt)); },
       "GET", "/ticketing", "limit=200&offset=0", ""},
      {"ticket reply", [&](SwaggerUlvicore& s) { return urlOf(s.ticketingIdMessagePost(42, reply)); }, "POST",
       "/ticketing/42/message", "", R"({"BodyHtml":"<p>ok</p>","AttachmentIds":[3]})"},
      {"ticket follow", [](SwaggerUlvicore& s) { return urlOf(s.ticketingIdFollowPost(7)); }, "POST",
       "/ticketing/7/follow", "", ""},
      {"ticket followers", [](SwaggerUlvicore& s) { return urlOf(s.ticketingIdFollowersGet(7)); }, "GET",
       "/ticketing/7/followers", "", ""},
  };

  const std::string base = server.url("/api");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    const std::string url = c.send(*api);
    EXPECT_EQ(url, base + c.path + (c.query.empty() ? "" : "?" + c.query));
    ASSERT_EQ(server.requests().size(), 1u);
    const tevra::test::RecordedRequest& seen = server.requests()[0];
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.query, c.query);
    if (c.body.empty()) {
      EXPECT_EQ(seen.body, "");
      EXPECT_FALSE(seen.headers.has("content-type"));
    } else {
      EXPECT_TRUE(base::json::jsonEquals(base::json::parseJsonLenient(seen.body), base::json::parseJsonLenient(c.body)))
          << seen.body;
      EXPECT_EQ(seen.headers.get("content-type"), "application/json");
    }
  }
}

TEST_F(UlvicoreReportOperationsTest, RecordListAndRawJsonAnswersAreDecoded) {
  server.route("GET", "/api/message",
               Reply::json(R"({"data":{"Messages":[{"id":"m1","title":"Hello"}]},"status":200,"code":0})"));
  server.route("GET", "/api/org_notifications/*",
               Reply::json(R"({"data":[{"id":"c1","label":"Night"},{"id":"c2"}],"status":200})"));
  server.route("GET", "/api/ticketing/5/followers",
               Reply::json(R"([{"Id":1,"Name":"Ann","IsMe":true},null,{"Id":2,"Name":"Bo"}])"));
  server.route("GET", "/api/ticketing/5", Reply::json(R"({"Id":5,"Messages":[{"Body":"a"},null],"Tags":[]})"));

  rest::Response<ulvicore::ULVIResponseGetMessagesResponse> messages = driveGlib(api->messageGet("care", "en"));
  ASSERT_TRUE(messages.body);
  ASSERT_TRUE(messages.body->data);
  ASSERT_EQ(messages.body->data->messages.size(), 1u);
  EXPECT_EQ(messages.body->data->messages[0].title, "Hello");
  EXPECT_EQ(messages.body->status, 200);

  rest::Response<ulvicore::ULVIResponseIEnumerableNotificationChannelDto> channels =
      driveGlib(api->orgNotificationsOrgIdGet("org1"));
  ASSERT_TRUE(channels.body);
  ASSERT_EQ(channels.body->data.size(), 2u);
  EXPECT_EQ(channels.body->data[1].id, "c2");

  // A null element of a list answer is dropped; the others decode in order.
  rest::Response<std::vector<ulvicore::TicketFollowerDto>> followers = driveGlib(api->ticketingIdFollowersGet(5));
  ASSERT_TRUE(followers.body);
  ASSERT_EQ(followers.body->size(), 2u);
  EXPECT_EQ((*followers.body)[0].isMe, true);
  EXPECT_EQ((*followers.body)[1].name, "Bo");

  rest::Response<base::json::Json> detail = driveGlib(api->ticketingIdGet(5));
  ASSERT_TRUE(detail.body);
  // An object answer is handed over as parsed, members and nested values untouched.
  EXPECT_EQ(base::json::dumpJson(*detail.body), R"({"Id":5,"Messages":[{"Body":"a"},null],"Tags":[]})");
  EXPECT_FALSE(detail.error);
}

TEST_F(UlvicoreReportOperationsTest, FailedAnswersGiveTheRawTextAsError) {
  const std::string refused = R"({"data":null,"status":403,"message":"forbidden","code":17})";
  server.route("DELETE", "/api/customization/*", Reply::json(refused, 403));
  server.route("GET", "/api/ticketing", Reply::text("gateway down", 502));
  server.route("POST", "/api/ticketing/9/close", Reply::json(R"({"error":"closed already"})", 409));
  server.route("POST", "/api/ticketing/9/reopen", Reply::json("", 200));

  rest::Response<ulvicore::ULVIResponseBoolean> removed = driveGlib(api->customizationOidDelete("c1"));
  EXPECT_EQ(removed.statusCode(), 403);
  EXPECT_FALSE(removed.isSuccessful());
  EXPECT_FALSE(removed.body);
  EXPECT_EQ(removed.error, refused);

  rest::Response<std::vector<ulvicore::TicketListItemDto>> tickets = driveGlib(api->ticketingGet("all", "all"));
  EXPECT_EQ(tickets.statusCode(), 502);
  EXPECT_FALSE(tickets.body);
  EXPECT_EQ(tickets.error, "gateway down");

  // A raw JSON operation does not parse a failed answer either.
  rest::Response<base::json::Json> closed = driveGlib(api->ticketingIdClosePost(9));
  EXPECT_FALSE(closed.body);
  EXPECT_EQ(closed.error, R"({"error":"closed already"})");

  // An empty successful answer has neither body nor error.
  rest::Response<base::json::Json> reopened = driveGlib(api->ticketingIdReopenPost(9));
  EXPECT_TRUE(reopened.isSuccessful());
  EXPECT_FALSE(reopened.body);
  EXPECT_FALSE(reopened.error);
}

}  // namespace
}  // namespace ulvi::ulvi_api
