/*
 * Pins how one edited notification channel turns into a request body for either server generation,
 * into its JSON form and into log text, and how phone numbers are checked. The channel tests start
 * from the same complete record and change just the fields under test, so a failure points at one
 * conversion rule. Bodies are compared after toJson(), so exact key spelling and the absence of a
 * key both count. No server is called and no state is shared, so the tests can run in any order.
 */
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_update_data.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"

namespace ulvi::usecase {
namespace {

using base::json::Json;

// Returned by value, so each test edits its own copy. The record passes isValid() as it stands,
// and the optionals it leaves unset (phone, roomsetScopes, openapiConfig) are what the absent-key
// checks rely on; filling one in here breaks those tests.
NotificationChannelUpdateData coreData() {
  NotificationChannelUpdateData d;
  d.channelId = "0b1e2c3d-0000-4000-8000-000000000001";
  d.label = "Night desk";
  d.enabled = true;
  d.preferedLanguage = "fr";
  d.enableFallNotification = true;
  d.scheduleBuilderType = "gtkmm";
  d.scheduleBuilderContent = R"({"items":[],"alwaysEnabled":true})";
  d.channelDescription = R"({"phoneNumber":"+32470123456"})";
  d.type = 1;
  d.typeString = "twilio_sms";
  d.organizationLabel = "elder";
  d.version = 7;
  return d;
}

TEST(NotificationChannelUpdateData, ValidationNamesEachMissingIdentifierInOrder) {
  NotificationChannelUpdateData d = coreData();
  EXPECT_TRUE(d.isValid());
  // An empty string counts as missing, just like the reset optional below.
  d.channelId = "";
  d.organizationLabel.reset();
  EXPECT_FALSE(d.isValid());
  // The whole list is compared, so the order matters and no further error may appear.
  EXPECT_EQ(d.validationErrors(),
            (std::vector<std::string>{"Channel ID is required", "Organization label is required"}));
}

TEST(NotificationChannelUpdateData, CoreBodyCarriesTheFixedScheduleAndOnlyTheKeysItHas) {
  NotificationChannelUpdateData d = coreData();
  Json body = d.toUlvicoreRequest().toJson();
  // 168 is 7 days of 24 hours. The assertion stops the test on a wrong size; with an empty array
  // the loop below would pass without checking anything.
  ASSERT_EQ(body.at("schedule").size(), 168u);
  for (const Json& hour : body.at("schedule")) EXPECT_EQ(hour, true);
  EXPECT_EQ(body.at("Id"), *d.channelId);
  EXPECT_EQ(body.at("ChannelNotificationType"), 1);
  EXPECT_EQ(body.at("OrganizationLabel"), "elder");
  EXPECT_EQ(body.at("scheduleBuilderType"), "gtkmm");
  EXPECT_FALSE(body.contains("RoomsetScopes"));
  // The record does hold a language ("fr"), yet the core body must carry it in neither spelling.
  EXPECT_FALSE(body.contains("preferedLanguage"));
  EXPECT_FALSE(body.contains("PreferedLanguage"));

  d.channelId.reset();
  // An empty list is not an unset one: unset leaves the key out, empty is sent as [].
  d.roomsetScopes = std::vector<Json>{};
  body = d.toUlvicoreRequest().toJson();
  EXPECT_FALSE(body.contains("Id"));
  EXPECT_EQ(body.at("RoomsetScopes"), Json::array());

  // Scopes pass through unchanged: the first has no roomIds and must not gain an empty one.
  d.roomsetScopes = std::vector<Json>{Json{{"roomsetId", "rs1"}, {"mode", "AllRooms"}},
                                      Json{{"roomsetId", "rs2"}, {"mode", "SpecificRooms"}, {"roomIds", {"r1"}}}};
  body = d.toUlvicoreRequest().toJson();
  EXPECT_EQ(body.at("RoomsetScopes"), Json::parse(R"([{"roomsetId":"rs1","mode":"AllRooms"},
                                                      {"roomsetId":"rs2","mode":"SpecificRooms","roomIds":["r1"]}])"));
}

TEST(NotificationChannelUpdateData, ATypeNameWithoutCodeIsNeverSentAsAPhoneCall) {
  NotificationChannelUpdateData d = coreData();
  d.typeString = "carrier_pigeon";
  // 0 is also the code of twilio_call, so trusting this number would turn the unknown type into a
  // phone call. The code has to come from typeString, which throws here.
  d.type = 0;  // what the dialog's lookup gives an unknown name
  EXPECT_THROW(d.toUlvicoreRequest(), ulvicore::ChannelTypeCodeError);
}

TEST(NotificationChannelUpdateData, OpenapiNamesComeFromTheLabelWords) {
  struct Case {
    std::string label;
    std::optional<std::string> username, firstName;
    std::string wantUsername, wantFirst, wantLast;
  };
  // Without overrides the label is split at its first space only, so a double space leaves " Doe"
  // with a leading blank, and a single word gives an empty last name. In the last row the given
  // first name wins while the last name still comes from the label: "van Doe".
  const std::vector<Case> cases = {
      {"Jane Doe", {}, {}, "Jane Doe", "Jane", "Doe"},
      {"Solo", {}, {}, "Solo", "Solo", ""},
      {"Jane  Doe", {}, {}, "Jane  Doe", "Jane", " Doe"},
      {"Jane van Doe", "NOTIF_1", "Janet", "NOTIF_1", "Janet", "van Doe"},
  };
  for (const Case& c : cases) {
    NotificationChannelUpdateData d = coreData();
    d.label = c.label;
    d.openapiUsername = c.username;
    d.firstName = c.firstName;
    const Json body = d.toOpenapiRequest().toJson();
    EXPECT_EQ(body.at("username"), c.wantUsername) << c.label;
    EXPECT_EQ(body.at("firstName"), c.wantFirst) << c.label;
    EXPECT_EQ(body.at("lastName"), c.wantLast) << c.label;
    // Email and rights are sent empty, whereas an unset config or password leaves its key out.
    EXPECT_EQ(body.at("email"), "") << c.label;
    EXPECT_EQ(body.at("rights"), Json::array()) << c.label;
    EXPECT_EQ(body.at("isNotificationUser"), true) << c.label;
    EXPECT_FALSE(body.contains("config")) << c.label;
    EXPECT_FALSE(body.contains("password")) << c.label;
  }
}

TEST(NotificationChannelUpdateData, OpenapiConfigTakesItsEntriesAndLeavesAbsentOnesOut) {
  NotificationChannelUpdateData d = coreData();
  // Two entries must vanish without an error: the unknown key notText, and the bed ranges, whose
  // value is text instead of a list. The range has no end minute, and none may be filled in.
  d.openapiConfig = Json::parse(R"({"preferredLanguage":"nl","enableFallNotification":true,
      "isFallNotificationScheduled":true,
      "fallNotificationScheduledRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":6}],
      "bedNotificationScheduledRanges":"always",
      "notificationSourceCustomRoomList":["r1"],"notText":"ignored"})");
  const Json config = d.toOpenapiRequest().toJson().at("config");
  EXPECT_EQ(config, Json::parse(R"({"preferredLanguage":"nl","enableFallNotification":true,
      "isFallNotificationScheduled":true,
      "fallNotificationScheduledRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,"endHourLocalTime":6}],
      "notificationSourceCustomRoomList":["r1"]})"));
}

TEST(NotificationChannelUpdateData, OpenapiConfigEntriesOfTheWrongKindFailTheConversion) {
  // One wrong kind per row, so each check is proved by itself. A list is examined down to its
  // elements: one number among the room ids, or one quoted hour inside a range, fails the whole
  // conversion.
  const std::vector<const char*> configs = {
      R"({"enableFallNotification":"yes"})",
      R"({"preferredLanguage":3})",
      R"({"notificationSourceCustomRoomList":["r1",2]})",
      R"({"fallNotificationScheduledRanges":[7]})",
      R"({"bedNotificationScheduledRanges":[{"endHourLocalTime":"6"}]})",
  };
  for (const char* config : configs) {
    NotificationChannelUpdateData d = coreData();
    d.openapiConfig = Json::parse(config);
    EXPECT_THROW(d.toOpenapiRequest(), std::invalid_argument) << config;
  }
}

TEST(NotificationChannelUpdateData, JsonFormLeavesOutAbsentOptionalsAndTextFormHidesWebhookSecrets) {
  NotificationChannelUpdateData d = coreData();
  Json j = d.toJson();
  EXPECT_FALSE(j.contains("phone"));
  EXPECT_FALSE(j.contains("openapiConfig"));
  EXPECT_EQ(j.at("label"), "Night desk");
  EXPECT_EQ(j.at("scheduleBuilderType"), "gtkmm");
  EXPECT_EQ(j.at("version"), 7);

  d.typeString = "webhook";
  d.channelDescription =
      R"({"Url":"https://hook.example","BasicPassword":"hunter2","BearerAuthentication":"tok-9f8e"})";
  const std::string text = d.toString();
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this prefix.
  EXPECT_EQ(text.rfind("NotificationChannelUpdateData(channelId: 0b1e2c3d", 0), 0u);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_EQ(text.find("tok-9f8e"), std::string::npos);
  // The parameters wrap the data and print it as part of their own text, so the secrets have to
  // stay hidden there too.
  const UpdateNotificationChannelParams params{ApiType::ulvicore, d, "https://core"};
  EXPECT_EQ(params.toString().find("hunter2"), std::string::npos);
  EXPECT_EQ(params.toJson().at("apiType"), "ulvicore");

  // Equal records must give equal hashes; changing a single optional field is enough to make them
  // differ.
  NotificationChannelUpdateData same = d;
  EXPECT_EQ(same, d);
  EXPECT_EQ(same.hash(), d.hash());
  same.rooms = std::vector<std::string>{"r1"};
  EXPECT_NE(same, d);
}

TEST(PhoneNumberCheck, FormKeyAndInternationalTest) {
  struct Case {
    const char* number;
    const char* region;
    bool validForRegion;
  };
  // Blanks are accepted, and a national number is read in the given region. A valid number of
  // another country is still refused, as is a letter O in place of a zero.
  const std::vector<Case> cases = {
      {"+32470123456", "BE", true},  {"+32 470 12 34 56", "BE", true},
      {"0470 12 34 56", "BE", true}, {"+33612345678", "BE", false},
      {"+32470123456", "NL", false}, {"abc", "BE", false},
      {"+3247O123456", "BE", false}, {"", "BE", false},
  };
  for (const Case& c : cases) {
    const auto error = phoneNumberError(c.number, c.region);
    if (c.validForRegion)
      EXPECT_EQ(error, std::nullopt) << c.number;
    else
      EXPECT_EQ(error, std::string(kInvalidPhoneNumberKey)) << c.number;
  }
  // The region supplies the country prefix: the leading 0 gives way to +32 and the blanks go.
  EXPECT_EQ(e164PhoneNumber("0470 12 34 56", "BE"), "+32470123456");
  EXPECT_TRUE(isValidInternationalNumber("+33612345678"));
  // Two kinds of failure: a number that can be read but is not valid gives false, while text that
  // cannot be read as a number throws. Callers have to handle both.
  EXPECT_FALSE(isValidInternationalNumber("+3247O123456"));
  EXPECT_THROW(isValidInternationalNumber("abc"), PhoneNumberParseError);
  // Without its own prefix a number names no country.
  EXPECT_THROW(isValidInternationalNumber("0470123456"), PhoneNumberParseError);
}

}  // namespace
}  // namespace ulvi::usecase
