#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::json;
using tevra::test::keysOf;
using Keys = std::vector<std::string>;

const Keys kSwitches = {"EnableFallNotification",
                        "EnableBedExitNotification",
                        "EnableLongTermExitNotification",
                        "EnableNoBedReturnNotification",
                        "EnableSensorConnectionUpNotification",
                        "EnableSensorConnectionDownNotification",
                        "EnableSensorReorientationNotification",
                        "EnableSensorDefectNotification"};

Keys concat(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::string kWebhookDescription =
    R"({"ExecuteFromSensor":false,"Url":"https://hooks.example/alerts","Verb":"POST","Content":"",)"
    R"("AuthenticationType":"BasicAuthentication","BasicAuthentication":"desk","BasicPassword":"s3cret",)"
    R"("BearerAuthentication":"","HeadersContent":null})";

NotificationChannelModel webhookUpdate() {
  return {.id = "3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b",
          .label = "Night hook",
          .roomsetScopes =
              std::vector<RoomsetScopeRequest>{
                  {.roomsetId = "rs-1", .mode = "AllRooms"},
                  {.roomsetId = "rs-2", .mode = "SpecificRooms", .roomIds = std::vector<std::string>{"r-1", "r-2"}}},
          .channelNotificationType = channelTypeCodeForSave("WebHook"),
          .channelNotification = kWebhookDescription,
          .enableFallNotification = true,
          .enableSensorDefectNotification = true,
          .enabled = true,
          .organizationLabel = "org",
          .scheduleBuilderContent = R"({"alwaysEnabled":false,"items":[]})"};
}

TEST(NotificationChannelWriteTest, WebhookUpdateWritesItsCodeAndTheFullWeekSchedule) {
  const Json written = webhookUpdate().toJson();
  EXPECT_EQ(keysOf(written),
            concat({{"Id", "Label", "RoomsetScopes", "ChannelNotificationType", "ChannelNotification", "schedule"},
                    kSwitches,
                    {"Enabled", "OrganizationLabel", "scheduleBuilderType", "scheduleBuilderContent"}}));
  EXPECT_EQ(written["ChannelNotificationType"], 2);
  EXPECT_EQ(written["ChannelNotification"], kWebhookDescription);
  ASSERT_EQ(written["schedule"].size(), 168u);
  for (const Json& hour : written["schedule"]) EXPECT_EQ(hour, true);
  EXPECT_EQ(written["scheduleBuilderType"], std::string(kScheduleBuilderType));
  EXPECT_EQ(written["EnableFallNotification"], true);
  EXPECT_EQ(written["EnableBedExitNotification"], false);
  // An "AllRooms" scope carries no room list; a specific one lists its rooms.
  EXPECT_EQ(
      written["RoomsetScopes"].dump(),
      R"([{"roomsetId":"rs-1","mode":"AllRooms"},{"roomsetId":"rs-2","mode":"SpecificRooms","roomIds":["r-1","r-2"]}])");
}

TEST(NotificationChannelWriteTest, UpdateAndCreateBodiesWriteTheirOwnKeySets) {
  // Bare bodies: the update always has scheduleBuilderContent, the creation leaves an absent one out;
  // neither writes Id, RoomsetScopes or OrganizationLabel when absent.
  const Keys always = concat({{"Label", "ChannelNotificationType", "ChannelNotification", "schedule"},
                              kSwitches,
                              {"Enabled", "scheduleBuilderType"}});
  EXPECT_EQ(keysOf(NotificationChannelModel{}.toJson()), concat({always, {"scheduleBuilderContent"}}));
  EXPECT_EQ(keysOf(NotificationChannelCreateRequest{}.toJson()), always);

  // A full creation body: the update's keys without Id; scheduleBuilderType as the builder set it.
  const NotificationChannelCreateRequest create{.label = "Desk",
                                                .roomsetScopes = std::vector<RoomsetScopeRequest>{},
                                                .channelNotificationType = channelTypeCodeForSave("Mail"),
                                                .organizationLabel = "org",
                                                .scheduleBuilderType = "stored-builder",
                                                .scheduleBuilderContent = "{}"};
  const Json written = create.toJson();
  Keys updateKeys = keysOf(webhookUpdate().toJson());
  updateKeys.erase(updateKeys.begin());
  EXPECT_EQ(keysOf(written), updateKeys);
  EXPECT_EQ(written["RoomsetScopes"], Json::array());
  EXPECT_EQ(written["ChannelNotificationType"], 3);
  EXPECT_EQ(written["scheduleBuilderType"], "stored-builder");
  EXPECT_EQ(written["schedule"], NotificationChannelModel{}.toJson()["schedule"]);
}

TEST(NotificationChannelWriteTest, EqualityCoversEveryMemberAndTextFormMasksTheDescription) {
  const NotificationChannelModel model = webhookUpdate();
  NotificationChannelModel other = model;
  EXPECT_TRUE(other == model);
  EXPECT_EQ(other.hashCode(), model.hashCode());
  other.schedule[167] = false;
  EXPECT_FALSE(other == model);
  other = model;
  other.roomsetScopes->at(1).roomIds->push_back("r-3");
  EXPECT_FALSE(other == model);

  for (const std::string& text :
       {model.toString(), NotificationChannelCreateRequest{.channelNotification = kWebhookDescription}.toString()}) {
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("ChannelNotification":"***")"), std::string::npos) << text;
  }
  EXPECT_EQ(model.toJson()["ChannelNotification"], kWebhookDescription);
}

TEST(ChannelTypeCodeTest, NamesAndMembersGiveTheirCodesAndUnknownGivesNone) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> code;
  };
  for (const Case& c :
       {Case{"TwilioCall", 0}, Case{"twilio_call", 0}, Case{"TwilioSMS", 1}, Case{"twiliosms", 1}, Case{"WebHook", 2},
        Case{"webhook", 2}, Case{"Mail", 3}, Case{"email", 3}, Case{"IQMessenger", 4}, Case{"microsoft_teams", 5},
        Case{"AlertScript", 6}, Case{"OneSignalMobile", 7}, Case{"onesignal", 7}, Case{"PushNotification", 8},
        Case{"push", 8}, Case{"Unknown", std::nullopt}, Case{"twilioCall", std::nullopt}, Case{"teams", std::nullopt},
        Case{"", std::nullopt}}) {
    EXPECT_EQ(channelTypeCode(std::string_view(c.name)), c.code) << c.name;
  }
  EXPECT_EQ(channelTypeCode(ChannelNotificationTypes::twiliocall), 0);
  EXPECT_EQ(channelTypeCode(ChannelNotificationTypes::pushnotification), 8);
  EXPECT_EQ(channelTypeCode(ChannelNotificationTypes::unknown), std::nullopt);
  EXPECT_EQ(channelTypeCode(ChannelNotificationTypes::swaggerGeneratedUnknown), std::nullopt);
  // Every member's wire text names its own code.
  for (int i = 1; i <= 9; ++i) {
    const auto type = static_cast<ChannelNotificationTypes>(i);
    EXPECT_EQ(channelTypeCode(ulvi::wire::enumToJson(type).get<std::string>()), channelTypeCode(type)) << i;
  }
}

TEST(ChannelTypeCodeTest, SaveKeepsTheStoredCodeOrRefuses) {
  const NotificationChannelDto storedSms{.typeString = "TwilioSMS"};
  const NotificationChannelDto storedByEnum{.typeString = "Fax", .type = ChannelNotificationTypes::alertscript};
  const NotificationChannelDto storedUnknown{.typeString = "Unknown", .type = ChannelNotificationTypes::unknown};

  EXPECT_EQ(channelTypeCodeForSave("WebHook", &storedSms), 2);  // a known new type wins
  EXPECT_EQ(channelTypeCodeForSave("Fax", &storedSms), 1);
  EXPECT_EQ(channelTypeCodeForSave("Fax", &storedByEnum), 6);
  for (const NotificationChannelDto* stored : {static_cast<const NotificationChannelDto*>(nullptr), &storedUnknown}) {
    try {
      (void)channelTypeCodeForSave("Fax", stored);
      ADD_FAILURE() << "an unknown type was given a code";
    } catch (const ChannelTypeCodeError& e) {
      EXPECT_NE(std::string(e.what()).find("\"Fax\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ulvicore
