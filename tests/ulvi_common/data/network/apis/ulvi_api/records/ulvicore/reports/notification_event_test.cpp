#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/notification_event.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::at;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using ulvi::wire::formatDateTime;

TEST(NotificationEventsTest, CoreAndOpenApiBodiesWriteTheSameJson) {
  struct Case {
    const char* name;
    std::optional<std::string> organizationLabel;
    std::optional<std::string> recipient;
    std::int64_t page;
    const char* expected;
  };
  const auto from = at("2024-03-01T00:00:00Z");
  const auto to = at("2024-03-08T23:59:59.999Z");
  for (const Case& c : {
           Case{"first page, no organization, no search", std::nullopt, std::nullopt, 1,
                R"({"dateFrom":"2024-03-01T00:00:00.000Z","dateTo":"2024-03-08T23:59:59.999Z",)"
                R"("notificationType":"TwilioCall","page":1,"limit":50})"},
           Case{"further page with organization and search", "org-nord", "+3247", 3,
                R"({"organizationLabel":"org-nord","dateFrom":"2024-03-01T00:00:00.000Z",)"
                R"("dateTo":"2024-03-08T23:59:59.999Z","notificationType":"TwilioCall","recipient":"+3247",)"
                R"("page":3,"limit":50})"},
       }) {
    SCOPED_TRACE(c.name);
    const NotificationEventsRequest core{.organizationLabel = c.organizationLabel,
                                         .dateFrom = formatDateTime(from),
                                         .dateTo = formatDateTime(to),
                                         .notificationType = "TwilioCall",
                                         .recipient = c.recipient,
                                         .page = c.page};
    const openapi::ReportNotificationEventsPost$RequestBody open{.organizationLabel = c.organizationLabel,
                                                                 .dateFrom = from,
                                                                 .dateTo = to,
                                                                 .notificationType = "TwilioCall",
                                                                 .recipient = c.recipient,
                                                                 .page = c.page};
    EXPECT_EQ(core.toJson().dump(), c.expected);
    EXPECT_EQ(open.toJson().dump(), c.expected);
    EXPECT_EQ(core.toString(), c.expected);
  }
}

constexpr const char* kEventsAnswer = R"({"data":{"data":[
  {"notificationId":"n-1","notificationCreatedAt":"2024-03-01T02:14:05.000Z","notificationType":"TwilioCall",
   "notificationStatus":2,"recipient":"+32470000000","channelLabel":"Night desk",
   "channelId":"3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b","organizationLabel":"org-nord","roomset":"Les Tilleuls",
   "room":"201","alertId":"6601f2a9c1e4b2000001","alertCaptureOid":"cap-1",
   "alertCreatedAt":"2024-03-01T02:14:00.000Z","alertType":1,"isFalseAlert":false,"alertExists":true,
   "alertValidation":"validated","alertModeration":true,
   "events":[{"id":"e-1","timestamp":"2024-03-01T02:14:06.000Z","status":"ringing","duration":0,"callDuration":0,
              "isError":false,"payloadType":1,"additionalData":{"sid":"CA01","attempt":1},
              "diagnostic":{"carrier":{"name":"x","codes":[486]}}},
             {"id":"e-2","timestamp":"2024-03-01T02:14:40.500Z","status":"completed","duration":34,"callDuration":31}]},
  {"notificationId":"n-2","notificationType":"Email","events":[]}],
 "pagination":{"page":1,"limit":50,"total":51,"totalPages":2,"hasNextPage":true,"hasPrevPage":false}},
 "status":200})";

// The events use case writes each item and the pagination back and reads them with the domain readers.
TEST(NotificationEventsTest, ItemsAndPaginationWriteBackInTableOrder) {
  const Json answer = json(kEventsAnswer);
  expectRoundTrip<ULVIResponseNotificationEventsResponse>(answer);
  const auto envelope = ULVIResponseNotificationEventsResponse::fromJson(answer);
  ASSERT_EQ(envelope.data->data.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(envelope.data->data[i].toJson().dump(), answer["data"]["data"][i].dump());
  }
  EXPECT_EQ(envelope.data->pagination->toJson().dump(), answer["data"]["pagination"].dump());
  EXPECT_EQ(envelope.data->data[0].events[0].diagnostic->get()["carrier"]["codes"][0], 486);

  // Absent members are left out, an absent event list is written as [], numbers truncate.
  const auto item = NotificationEventItem::fromJson(
      json(R"({"notificationCreatedAt":"2024-03-01T03:14:05+01:00","alertType":3.0,"recipient":null})"));
  EXPECT_EQ(item.toJson().dump(), R"({"notificationCreatedAt":"2024-03-01T02:14:05.000Z","alertType":3,"events":[]})");

  // No list and no pagination still read.
  const auto empty = NotificationEventsResponse::fromJson(json(R"({"pagination":null})"));
  EXPECT_TRUE(empty.data.empty());
  EXPECT_FALSE(empty.pagination);
  EXPECT_EQ(empty.toJson().dump(), R"({"data":[]})");
}

TEST(NotificationEventsTest, WrongKindsFailTheAnswer) {
  struct Case {
    const char* data;
    const char* path;
  };
  for (const Case& c : {
           Case{R"({"data":[{"events":[{"additionalData":[1]}]}]})", "data.data[0].events[0].additionalData"},
           Case{R"({"data":[{"events":[{"diagnostic":"ok"}]}]})", "data.data[0].events[0].diagnostic"},
           Case{R"({"data":[{"notificationCreatedAt":1709259245000}]})", "data.data[0].notificationCreatedAt"},
           Case{R"({"data":[{"notificationStatus":"2"}]})", "data.data[0].notificationStatus"},
           Case{R"({"data":[{"events":[null]}]})", "data.data[0].events[0]"},
           Case{R"({"pagination":{"hasNextPage":"true"}})", "data.pagination.hasNextPage"},
       }) {
    expectReadFails<ULVIResponseNotificationEventsResponse>(json(std::string(R"({"data":)") + c.data + "}"), c.path);
  }
}

}  // namespace
}  // namespace ulvicore
