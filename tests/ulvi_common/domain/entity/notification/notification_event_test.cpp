/*
 * Checks how notification events are decoded from the two spellings in which they arrive, camel
 * case and snake case, and written back in camel case. Both fixtures describe one notification, so
 * decoding them must give equal models apart from the alert id. The remaining tests fix the rules
 * for single values: times are brought to UTC, some odd values are tolerated, and others raise a
 * ReadError. Times that are missing or unusable come from the clock, so the test of times installs
 * a fake one first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"

using namespace ulvi;
using base::json::Json;

namespace {

// Comparing times as text makes a failure readable and also checks the written form.
std::string iso(const wire::DateTime& t) { return wire::formatDateTime(t); }

// The same notification as the core server (camel case) and the open API (snake case) send it.
const char* kCoreFixture = R"({
  "notificationId": "n1", "notificationCreatedAt": "2025-03-01T10:00:00", "notificationType": "call",
  "notificationStatus": 2, "recipient": "+32470000000", "channelLabel": "Night", "channelId": "ch1",
  "organizationLabel": "org", "roomset": "Ward A", "room": "101", "alertId": "a1", "alertCaptureOid": "cap1",
  "alertCreatedAt": "2025-03-01T09:59:00+01:00", "alertType": 3, "isFalseAlert": true, "alertExists": true,
  "alertValidation": "valid", "alertModeration": false,
  "events": [{"id": "d1", "timestamp": "2025-03-01T10:00:05Z", "status": "answered", "duration": 12,
              "callDuration": 9, "isError": false, "payloadType": 1, "additionalData": {"k": "v"}}]
})";
// Differs from the fixture above in more than spelling. There is no alert id, the organization,
// roomset and room labels have other names, and moderation is the text "FALSE". alert_created_at
// is 08:59Z, the same instant as 09:59+01:00, and additionalData keeps its camel-case key.
const char* kOpenApiFixture = R"({
  "notification_id": "n1", "notification_created_at": "2025-03-01T10:00:00", "notification_type": "call",
  "notification_status": 2, "recipient": "+32470000000", "channel_label": "Night", "channel_id": "ch1",
  "roomset_organization_label": "org", "roomset_label": "Ward A", "room_label": "101",
  "alert_capture_oid": "cap1", "alert_created_at": "2025-03-01T08:59:00Z", "alert_type": 3,
  "is_false_alert": true, "alert_exists": true, "alert_validation": "valid", "alert_moderation": "FALSE",
  "events": [{"id": "d1", "timestamp": "2025-03-01T10:00:05", "status": "answered", "duration": 12,
              "call_duration": 9, "is_error": false, "payload_type": 1, "additionalData": {"k": "v"}}]
})";

}  // namespace

TEST(NotificationEvent, CamelAndSnakeCaseDecodeAlike) {
  const auto core = NotificationEventModel::fromJson(Json::parse(kCoreFixture));
  const auto open = NotificationEventModel::fromJson(Json::parse(kOpenApiFixture));
  EXPECT_EQ(iso(core.notificationCreatedAt), "2025-03-01T10:00:00.000Z");  // no zone: UTC
  EXPECT_EQ(iso(*core.alertCreatedAt), "2025-03-01T08:59:00.000Z");
  EXPECT_EQ(open.alertId, "cap1");  // the open API's capture id stands in for the alert id
  // The expected model is the core one with only the alert id replaced, so any other field that
  // decodes differently fails the comparison.
  NotificationEventModel expected = core;
  expected.alertId = "cap1";
  EXPECT_EQ(open, expected);

  // Written back with camel-case keys only, and read back unchanged.
  const Json written = open.toJson();
  // This loop sees only the top-level keys; the next check covers one inside an attempt.
  for (const auto& [key, value] : written.items()) EXPECT_EQ(key.find('_'), std::string::npos) << key;
  EXPECT_EQ(written["events"][0]["callDuration"], 9);
  EXPECT_EQ(NotificationEventModel::fromJson(written), open);
}

TEST(NotificationEvent, TimesReadAsUtc) {
  // The clock is held at midnight on 1 June 2025, so a time taken while decoding has a known
  // value. It must be in place before the first fromJson call.
  base::sys::FakeClock clock(std::chrono::sys_days{std::chrono::year{2025} / 6 / 1});
  base::sys::ScopedClock scoped(clock);
  struct Case {
    Json value;
    const char* expected;
  };
  // An offset is subtracted to reach UTC: 10:00 at +01:00 is 09:00, and 10:00 at -0130, accepted
  // without its colon, is 11:30. Microseconds are kept, while whole seconds are written with three
  // digits. An empty text or a number gives the current time instead of an error.
  for (const Case& c : std::vector<Case>{{"2025-03-01T10:00:00", "2025-03-01T10:00:00.000Z"},
                                         {"2025-03-01T10:00:00+01:00", "2025-03-01T09:00:00.000Z"},
                                         {"2025-03-01T10:00:00-0130", "2025-03-01T11:30:00.000Z"},
                                         {"2025-03-01T10:00:00Z", "2025-03-01T10:00:00.000Z"},
                                         {"2025-03-01 10:00:00.123456", "2025-03-01T10:00:00.123456Z"},
                                         {"", "2025-06-01T00:00:00.000Z"},
                                         {12, "2025-06-01T00:00:00.000Z"}}) {
    SCOPED_TRACE(c.value.dump());
    // The same value goes into a required and an optional time, as both must follow the same rules
    // once the key is present.
    const auto event =
        NotificationEventModel::fromJson(Json{{"notificationCreatedAt", c.value}, {"alertCreatedAt", c.value}});
    EXPECT_EQ(iso(event.notificationCreatedAt), c.expected);
    EXPECT_EQ(iso(*event.alertCreatedAt), c.expected);
  }
  const auto bare = NotificationEventModel::fromJson(Json::parse(R"({"events": [{}]})"));
  EXPECT_EQ(iso(bare.notificationCreatedAt), "2025-06-01T00:00:00.000Z");  // missing: the time of decoding
  EXPECT_EQ(iso(bare.events.at(0).timestamp), "2025-06-01T00:00:00.000Z");
  // The optional time stays unset when its key is missing, although an empty text under that key
  // gave the clock's time above.
  EXPECT_FALSE(bare.alertCreatedAt.has_value());
  // Text that is present but is no time is an error, unlike the empty text.
  EXPECT_THROW(NotificationEventModel::fromJson(Json::parse(R"({"notificationCreatedAt": "March"})")), wire::ReadError);
}

TEST(NotificationEvent, LooseFieldsAndTypeErrors) {
  struct Moderation {
    Json value;
    std::optional<bool> expected;
  };
  // Text counts as true only when it spells "true", in any case, so "yes" is false and not unset.
  // A number or null leaves the value unset.
  for (const auto& c : std::vector<Moderation>{
           {true, true}, {"TRUE", true}, {"yes", false}, {1, std::nullopt}, {nullptr, std::nullopt}}) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(NotificationEventModel::fromJson(Json{{"alert_moderation", c.value}}).alertModeration, c.expected);
  }
  // An "events" value that is not an array reads as no attempts, whereas an array holding
  // something other than objects is an error, as [1] shows below.
  EXPECT_TRUE(NotificationEventModel::fromJson(Json::parse(R"({"events": {"id": "x"}})")).events.empty());
  // A null under the camel-case key does not hide the value under the snake-case one.
  EXPECT_EQ(NotificationEventModel::fromJson(Json::parse(R"({"organizationLabel": null, "organization_label": "o"})"))
                .organizationLabel,
            "o");

  // These fields are not converted: 3.0 is refused as an integer although it is whole, and
  // isFalseAlert does not take the text "true" as alertModeration does. An error inside an attempt
  // fails the whole event rather than dropping that attempt.
  for (const char* bad :
       {R"({"alertType": 3.0})", R"({"notificationStatus": "2"})", R"({"room": 101})", R"({"isFalseAlert": "true"})",
        R"({"events": [1]})", R"({"events": [{"duration": 1.5}]})", R"({"events": [{"additionalData": []}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)NotificationEventModel::fromJson(Json::parse(bad)), wire::ReadError);
  }
}
