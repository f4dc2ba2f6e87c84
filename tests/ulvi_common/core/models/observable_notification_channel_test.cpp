/*
 * Checks how a notification channel derives its type, settings, schedule and scope from records
 * stored per source key. updateSourceDTONotificationChannel tags a record with its API source and
 * stores it; the getters then pick one record, core or open API according to the organization's
 * migration, and interpret it. The fixture makes one organization both a fleet member and the
 * current one, so migrate switches that choice. A broken description gives absent settings,
 * whereas a wrongly typed enabled flag throws when it is read.
 */
#include "ulvi_common/core/models/observables/observable_notification_channel.h"

#include <gtest/gtest.h>

#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/utils/logger.h"
#include "user_model_fakes.h"

namespace ulvi::test {
namespace {

using base::json::Json;
using T = ChannelNotificationTypes;

// An identifier of this shape marks a record as a core one when it carries no usable source tag of
// its own.
constexpr const char* kUuid = "3f2b9c1e-8a4d-4e2f-9b7a-1c2d3e4f5a6b";

// Both bases are complete before the constructor body runs, so the locator is ready to take the
// current organization.
struct NotificationChannelTest : ::testing::Test, ModelWorld {
  NotificationChannelTest() {
    locator.registerSingleton<CurrentOrganizationInterface>(current);
    org->setOrganizationLabel("org");
    fleet->orgs.push_back(org);
    current->current.set(org);
  }
  // Replaces the whole ERP record under the logistic key, so its ready mark alone decides between
  // the core and the open API.
  void migrate(bool ready) { org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = ready}); }

  std::shared_ptr<FakeCurrentOrganization> current = std::make_shared<FakeCurrentOrganization>();
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
  ObservableNotificationChannel channel;
};

TEST(NotificationChannelId, UuidShapeIgnoresCase) {
  // The whole string has to be a bare UUID. Braces, one extra leading character and the 24-digit
  // form used for open API users are all refused.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {kUuid, true},
      {"3F2B9C1E-8A4D-4E2F-9B7A-1C2D3E4F5A6B", true},
      {"{3f2b9c1e-8a4d-4e2f-9b7a-1c2d3e4f5a6b}", false},
      {"x3f2b9c1e-8a4d-4e2f-9b7a-1c2d3e4f5a6b", false},
      {"5f1e2d3c4b5a69788796a5b4", false},
      {std::nullopt, false}};
  for (const auto& [id, want] : cases)
    EXPECT_EQ(ObservableNotificationChannel::_isUlviCoreId(id), want) << id.value_or("-");
}

TEST_F(NotificationChannelTest, DecodedCoreChannelGivesTypedSettingsScopeAndSchedule) {
  // Serves both as the source of the schedule text and as the expected result, so the check covers
  // writing and reading back.
  TimescheduleItem weekdays(false, {"monday", "tuesday"}, 8, 0, 18, 0);
  // The schedule content and the channel description are JSON kept as text inside the record, so
  // they need a parse of their own.
  ulvicore::NotificationChannelDto dto{
      .id = kUuid,
      .label = "Night desk",
      .updatedAt = wire::parseDateTime("2026-01-05T10:00:00Z"),
      .scheduleBuilderType = std::string(ulvicore::kScheduleBuilderType),
      .scheduleBuilderContent = Json{{"alwaysEnabled", false}, {"items", {weekdays.toJson()}}}.dump(),
      .typeString = "TwilioCall",
      .enableFallNotification = true,
      .jsonChannelDescription = R"({"phoneNumber":"+3247","repeat":3})",
      .roomsetScopes = {ulvicore::RoomsetScopeDto{.roomsetId = "rs-1", .mode = "AllRooms"}}};
  // Done before the update so that the core record under this key is the preferred one when the
  // getters are read.
  migrate(true);
  channel.updateSourceDTONotificationChannel(kLogistic, dto);

  EXPECT_EQ(channel.apiInstance(), "ulvicore");
  EXPECT_EQ(channel.apiInstanceType(), ApiType::ulvicore);
  EXPECT_EQ(channel.label(), "Night desk");
  EXPECT_TRUE(channel.enabled());  // no `enabled`: on
  EXPECT_EQ(channel.type(), T::twiliocall);
  EXPECT_EQ(channel.ulvicoreType(), "TwilioCall");
  ASSERT_TRUE(channel.twilioCall());
  EXPECT_EQ(channel.twilioCall()->repeat, 3);
  // The description holds no country, so it comes from the number: the prefix +32 is Belgium.
  EXPECT_EQ(channel.twilioCall()->iso2, "BE");
  EXPECT_EQ(channel.phone(), "+3247");
  // The channel is a call, so there are no SMS settings of its own; the derived ones carry over
  // the number of the call.
  EXPECT_FALSE(channel.twilioSms());
  EXPECT_EQ(channel.derivedTwilioSms()->phoneNumber, "+3247");
  EXPECT_TRUE(channel.enableFallNotification());
  EXPECT_FALSE(channel.enableBedExitNotification());
  EXPECT_EQ(channel.notifScheduleList(), std::vector<TimescheduleItem>{weekdays});
  EXPECT_FALSE(channel.notifScheduleListEnabled());
  ASSERT_EQ(channel.roomsetScopes().size(), 1u);
  EXPECT_EQ(channel.roomsetScopes()[0]["roomsetId"], "rs-1");
  // With a readable update time the version is that time in milliseconds since 1970: 2026-01-05
  // 10:00 UTC is 1767607200 seconds, times 1000.
  EXPECT_EQ(channel.version(), 1767607200000);
  EXPECT_EQ(channel.preferedLanguage(), "en");

  // Another builder's schedule is not read, whatever it holds.
  auto other = channel.SourceDTO_NotificationChannels().get(kLogistic);
  // A copy, so the stored record changes only through the update call below. The schedule content
  // stays intact, which leaves the builder type as the one reason for an empty list.
  Json changed = *other;
  changed["scheduleBuilderType"] = "web";
  channel.updateSourceDTONotificationChannel(kLogistic, changed);
  EXPECT_TRUE(channel.notifScheduleList().empty());
}

TEST_F(NotificationChannelTest, OpenApiUserGivesCallSettingsAndDefaults) {
  channel.updateSourceDTONotificationChannel(kOpen, Json{{"id", "5f1e2d3c4b5a69788796a5b4"},
                                                         {"firstName", "Ann"},
                                                         {"phone", "+3247"},
                                                         {"enableFallNotification", true},
                                                         {"roomsetIdList", {"rs-1"}},
                                                         {"onlyOnRoomList", {"r"}}});
  // The identifier is not a UUID and the record has no tag, so it is tagged as an open API one.
  EXPECT_EQ(channel.SourceDTO_NotificationChannels().get(kOpen)->at("apiSource"), "openapi");
  // There is no label in the record, so one is made from the first name and the phone number.
  EXPECT_EQ(channel.label(), "Ann (+3247)");
  EXPECT_EQ(channel.type(), T::twiliocall);
  EXPECT_EQ(channel.typeStr(), "twilio_call");
  EXPECT_EQ(channel.channelNotificationTypeInt(), 0);
  // The user record has no description either, so one is made up from the phone number, with a
  // call assumed when "isCall" is missing. Both sides are parsed so that the order of the keys
  // does not matter.
  EXPECT_EQ(Json::parse(*channel.channelDescription()),
            Json::parse(R"({"phoneNumber":"+3247","text":"","isCall":true})"));
  EXPECT_EQ(channel.twilioCall()->phoneNumber, "+3247");
  EXPECT_FALSE(channel.enableFallNotification());  // open API users have no switches
  // The record does name a roomset and a room, yet neither getter reports them for an open API
  // user.
  EXPECT_TRUE(channel.roomsetIdList().empty());
  EXPECT_FALSE(channel.rooms());
  EXPECT_EQ(channel.scheduleBuilderType(), ulvicore::kScheduleBuilderType);

  // Replaces the earlier record instead of merging into it: Ann's number is gone, so the label is
  // the bare name.
  channel.updateSourceDTONotificationChannel(kOpen, Json{{"id", "u2"}, {"firstName", "Bo"}, {"isCall", false}});
  EXPECT_EQ(channel.label(), "Bo");
  EXPECT_EQ(channel.type(), T::twiliosms);
  EXPECT_EQ(channel.channelNotificationType(), "twilio_sms");
  // The made-up description names the number "phoneNumber", which SMS settings do not read.
  EXPECT_FALSE(channel.derivedTwilioCall()->phoneNumber);
  // Without a number there is no prefix to find a country from, so the text is empty.
  EXPECT_EQ(channel.derivedTwilioCall()->iso2, "");
  EXPECT_EQ(channel.phone(), "");
}

TEST_F(NotificationChannelTest, BestMapFollowsMigrationAndFallsBackToTheOnlyMap) {
  channel.updateSourceDTONotificationChannel(kLogistic, Json{{"id", kUuid}, {"label", "core"}});
  EXPECT_EQ(channel.label(), "core");  // only a core map: taken even when not migrated
  channel.updateSourceDTONotificationChannel(kOpen, Json{{"id", "u1"}, {"firstName", "open"}});
  std::vector<std::string> seen;
  // The organization has no ERP record yet, so the first value is the open one. Each migrate call
  // then changes the choice and with it the label, without any write to the channel itself.
  auto watch = base::rx::autorun([&] { seen.push_back(channel.label()); });
  migrate(true);
  migrate(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "core", "open"}));
  EXPECT_EQ(channel.apiInstanceUrl(), kOpen);
}

TEST_F(NotificationChannelTest, TaggingVersionAndEnabledRules) {
  // "k" is not one of the edition's keys; the record is still used because it is the only one.
  channel.updateSourceDTONotificationChannel("k", Json{{"id", kUuid}, {"apiSource", ""}, {"version", 4}});
  EXPECT_EQ(channel.apiInstance(), "ulvicore");  // an empty tag is retagged by the identifier
  // There is no update time, so the integer in the record serves as the version.
  EXPECT_EQ(channel.version(), 4);
  channel.updateSourceDTONotificationChannel("k", Json{{"id", kUuid}, {"updatedAt", "soon"}, {"optLock", 9}});
  EXPECT_EQ(channel.version(), 9);  // an unreadable update time falls back to the integer keys
  channel.updateSourceDTONotificationChannel("k", Json{{"id", kUuid}, {"enabled", "yes"}});
  // The update stores the text without complaint; the failure appears only when the flag is read.
  EXPECT_THROW(channel.enabled(), JsonFieldTypeError);
  // A value that is not an object is stored as an empty object, which has no UUID and therefore
  // gets the open API tag.
  channel.updateSourceDTONotificationChannel("k", Json(42));
  EXPECT_EQ(channel.SourceDTO_NotificationChannels().get("k")->dump(), R"({"apiSource":"openapi"})");
}

TEST_F(NotificationChannelTest, LocalPushChannelIsAPushChannelAndOffUnlessEnabled) {
  // The tag "local" is not empty, so it is kept; going by the identifier alone, this record would
  // become an open API one.
  channel.updateSourceDTONotificationChannel("local", Json{{"id", "onesignal_mobile"},
                                                           {"oid", "onesignal_mobile"},
                                                           {"label", "Push Notification"},
                                                           {"type", "OneSignalMobile"},
                                                           {"typeString", "OneSignalMobile"},
                                                           {"apiSource", "local"},
                                                           {"phone", "Push Notification"}});
  EXPECT_EQ(channel.apiInstance(), "local");
  EXPECT_EQ(channel.apiInstanceType(), ApiType::unknown);
  // A missing flag means off for this source, the opposite of a core channel.
  EXPECT_FALSE(channel.enabled());
  EXPECT_EQ(channel.type(), T::onesignalmobile);
  EXPECT_EQ(channel.typeStr(), "onesignal");
  EXPECT_EQ(channel.channelNotificationTypeInt(), 7);
  // The phone field holds display text here and must not be turned into call settings.
  EXPECT_FALSE(channel.twilioCall());
}

TEST_F(NotificationChannelTest, CoreChannelDescriptionFormsAndFailures) {
  // An object is written out as text, while a number gives an empty object. The null entry stands
  // for a record without the key, which the check in the loop leaves out.
  const std::vector<std::pair<Json, std::string>> descriptions = {
      {Json{{"Url", "u"}}, R"({"Url":"u"})"}, {Json(7), "{}"}, {Json(), "{}"}};
  for (const auto& [desc, want] : descriptions) {
    Json m{{"id", kUuid}, {"typeString", "WebHook"}};
    if (!desc.is_null()) m["jsonChannelDescription"] = desc;
    channel.updateSourceDTONotificationChannel("k", m);
    EXPECT_EQ(channel.channelDescription(), want) << desc.dump();
  }
  channel.updateSourceDTONotificationChannel(
      "k", Json{{"id", kUuid}, {"typeString", "TwilioCall"}, {"jsonChannelDescription", "{not json"}});
  // Text that cannot be parsed gives absent settings and no exception, and the description getter
  // returns an empty object instead of the broken text.
  EXPECT_FALSE(channel.twilioCall());
  EXPECT_EQ(channel.phone(), "");
  EXPECT_EQ(channel.ulvicoreChannelDescription(), "{}");

  channel.updateSourceDTONotificationChannel("k", Json{{"id", kUuid}, {"apiSource", "ulvicore"}});
  // Without a type in the record the getters answer differently: type is absent, typeStr falls
  // back to the call, and the core name and number report unknown and -1. Callers cannot swap one
  // for another.
  EXPECT_FALSE(channel.type());
  EXPECT_EQ(channel.typeStr(), "twilio_call");
  EXPECT_EQ(channel.ulvicoreType(), "Unknown");
  EXPECT_EQ(channel.ulvicoreTypeFromStrInt(), -1);
}

TEST_F(NotificationChannelTest, WebhookSecretsStayOutOfTextAndLogs) {
  // The category is switched on and the history emptied, so the search at the end covers the lines
  // this test produces.
  Logger::instance().setCategoryStatus("USER", true);
  Logger::instance().clearLogHistory();
  // Both planted values contain the word "secret", so one search finds either of them.
  const std::string desc =
      R"({"Url":"https://hook","BasicPassword":"pw-secret","BearerAuthentication":"tok-secret","AuthenticationType":"BearerToken"})";
  channel.updateSourceDTONotificationChannel(
      "k", Json{{"id", kUuid}, {"typeString", "WebHook"}, {"jsonChannelDescription", desc}});
  ASSERT_TRUE(channel.webhookNotification());
  // The getter still returns the real token; only the text and the log have to leave it out.
  EXPECT_EQ(channel.webhookNotification()->bearerAuthentication, "tok-secret");
  const std::string text = channel.toString();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // The address is still printed, which shows that the webhook settings do reach the text and the
  // secrets were left out individually.
  EXPECT_NE(text.find("https://hook"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n    "));

  // A broken description must not leak through the parser's message either.
  channel.updateSourceDTONotificationChannel(
      "k",
      Json{{"id", kUuid}, {"typeString", "WebHook"}, {"jsonChannelDescription", R"({"BasicPassword":"pw-secret")"}});
  // The description lacks its closing brace, so parsing fails in the middle of a record that holds
  // a password.
  EXPECT_FALSE(channel.webhookNotification());
  EXPECT_EQ(channel.toString().find("secret"), std::string::npos);
  const auto history = Logger::instance().logHistory();
  // With an empty history the loop below would pass without checking anything.
  EXPECT_FALSE(history.empty());
  for (const auto& e : history) EXPECT_EQ(e.fullMessage.find("secret"), std::string::npos) << e.fullMessage;
}

}  // namespace
}  // namespace ulvi::test
