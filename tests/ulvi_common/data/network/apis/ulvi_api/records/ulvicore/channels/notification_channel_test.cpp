#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using tevra::test::keysOf;

constexpr const char* kChannelList = R"({"data":[
  {"id":"3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b","label":"Night desk","organizationLabel":"org",
   "createdAt":"2024-03-01T10:00:00Z","updatedAt":"2024-03-02T08:30:00.250+01:00",
   "scheduleBuilderType":"gtkmm","scheduleBuilderContent":"{\"alwaysEnabled\":true,\"items\":null}",
   "schedule":[true,false,true],"scheduleId":"s1","typeString":"TwilioSMS","type":"TwilioSMS","enabled":true,
   "strategy":"all","preferedLanguage":"fr","enableFallNotification":true,"enableBedExitNotification":false,
   "enableLongTermExitNotification":true,"enableNoBedReturnNotification":false,
   "enableSensorConnectionUpNotification":true,"enableSensorConnectionDownNotification":true,
   "enableSensorReorientationNotification":false,"enableSensorDefectNotification":true,
   "__mongoMigrationId":"5f1e2d3c4b5a69788796a5b4","jsonChannelDescription":"{\"phoneNumber\":\"+32470000000\"}",
   "roomsetScopes":[{"roomsetId":"9b8a7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d","mode":"SpecificRooms",
                     "roomIds":["r-1","r-2"]},
                    {"roomsetId":"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d","mode":"AllRooms"}]},
  {"__mongoMigrationId":"5f1e2d3c4b5a69788796a5b5","label":"Legacy"}
 ],"status":200,"message":"ok","code":0})";

TEST(NotificationChannelTest, ChannelListRoundTripsWithIdsAndMigrationIds) {
  expectRoundTrip<ULVIResponseIEnumerableNotificationChannelDto>(
      json(R"({"data":[{"id":"3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b"},{}],"status":200})"));

  const auto list = ULVIResponseIEnumerableNotificationChannelDto::fromJson(json(kChannelList));
  ASSERT_EQ(list.data.size(), 2u);
  const NotificationChannelDto& full = list.data[0];
  EXPECT_EQ(full.id, "3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b");
  EXPECT_EQ(full.type, ChannelNotificationTypes::twiliosms);
  EXPECT_EQ(full.mongoMigrationId, "5f1e2d3c4b5a69788796a5b4");
  EXPECT_EQ(full.schedule, (std::vector<bool>{true, false, true}));
  ASSERT_EQ(full.roomsetScopes.size(), 2u);
  EXPECT_EQ(full.roomsetScopes[0].roomIds, (std::vector<std::string>{"r-1", "r-2"}));
  EXPECT_TRUE(full.roomsetScopes[1].roomIds.empty());

  // A channel known only by its migration identifier keeps it under the underscored key.
  const NotificationChannelDto& legacy = list.data[1];
  EXPECT_FALSE(legacy.id);
  EXPECT_EQ(legacy.toJson().dump(),
            R"({"label":"Legacy","schedule":[],"__mongoMigrationId":"5f1e2d3c4b5a69788796a5b5","roomsetScopes":[]})");

  // The writer gives every key back, in table order; dates come back in UTC with milliseconds.
  const auto written = full.toJson();
  EXPECT_EQ(keysOf(written), keysOf(json(kChannelList)["data"][0]));
  EXPECT_EQ(written["updatedAt"], "2024-03-02T07:30:00.250Z");
  EXPECT_EQ(written["roomsetScopes"][1].dump(),
            R"({"roomsetId":"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d","mode":"AllRooms","roomIds":[]})");
  EXPECT_TRUE(NotificationChannelDto::fromJson(written) == full);
}

TEST(NotificationChannelTest, TypeMatchesWireTextsExactly) {
  struct Case {
    const char* type;
    std::optional<ChannelNotificationTypes> expected;
  };
  for (const Case& c : {Case{R"("TwilioCall")", ChannelNotificationTypes::twiliocall},
                        Case{R"("WebHook")", ChannelNotificationTypes::webhook},
                        Case{R"("PushNotification")", ChannelNotificationTypes::pushnotification},
                        Case{R"("Unknown")", ChannelNotificationTypes::unknown}, Case{R"("twiliosms")", std::nullopt},
                        Case{R"("Webhook")", std::nullopt}, Case{"1", std::nullopt}, Case{R"("Fax")", std::nullopt}}) {
    SCOPED_TRACE(c.type);
    const auto value = json(c.type);
    EXPECT_EQ(channelNotificationTypesNullableFromJson(value), c.expected);
    const auto channel = NotificationChannelDto::fromJson(json(R"({"typeString":"Fax","type":)" + value.dump() + "}"));
    EXPECT_EQ(channel.type, c.expected);
    // An unmatched type is left out; typeString is carried unchanged either way.
    const auto written = channel.toJson();
    EXPECT_EQ(written.contains("type"), c.expected.has_value());
    EXPECT_EQ(written["typeString"], "Fax");
  }
  EXPECT_EQ(ulvi::wire::enumToJson(ChannelNotificationTypes::twiliosms), "TwilioSMS");
  EXPECT_EQ(toString(ChannelNotificationTypes::microsoftteams), "ChannelNotificationTypes.microsoftteams");
}

TEST(NotificationChannelTest, NearMissKeysAreNotReadAndBadValuesFail) {
  const auto channel = NotificationChannelDto::fromJson(
      json(R"({"mongoMigrationId":"m","preferredLanguage":"en","RoomsetScopes":[{}]})"));
  EXPECT_FALSE(channel.mongoMigrationId);
  EXPECT_FALSE(channel.preferedLanguage);
  EXPECT_TRUE(channel.roomsetScopes.empty());

  expectReadFails<NotificationChannelDto>(json(R"({"schedule":[true,null]})"), "schedule[1]");
  expectReadFails<NotificationChannelDto>(json(R"({"enableFallNotification":"true"})"), "enableFallNotification");
  expectReadFails<NotificationChannelDto>(json(R"({"roomsetScopes":[{"roomIds":["r1",2]}]})"),
                                          "roomsetScopes[0].roomIds[1]");
  expectReadFails<NotificationChannelDto>(json(R"({"updatedAt":"yesterday"})"), "updatedAt");
  expectReadFails<ULVIResponseIEnumerableNotificationChannelDto>(json(R"({"data":[{},"c2"]})"), "data[1]");
}

TEST(NotificationChannelTest, SaveAnswerReadsOneChannel) {
  const auto onlyStatus = ULVIResponseNotificationChannelDto::fromJson(json(R"({"status":200})"));
  EXPECT_FALSE(onlyStatus.data);
  EXPECT_FALSE(onlyStatus.message);
  EXPECT_FALSE(onlyStatus.code);
  EXPECT_EQ(onlyStatus.toJson().dump(), R"({"status":200})");

  const auto saved = ULVIResponseNotificationChannelDto::fromJson(
      json(R"({"data":{"id":"3f2b8c1e-9a4d-4e2b-8f1a-2c3d4e5f6a7b","type":"Mail"},"status":201.0})"));
  ASSERT_TRUE(saved.data);
  EXPECT_EQ(saved.data->type, ChannelNotificationTypes::mail);
  EXPECT_EQ(saved.status, 201);
}

// A webhook's description carries its credentials: the text form (what logs print) hides the description at
// every depth, while the writer, which feeds the domain and the server, keeps it.
TEST(NotificationChannelTest, TextFormMasksTheChannelDescription) {
  const std::string description =
      R"({"Url":"https://hooks.example/x","AuthenticationType":"BearerToken","BearerAuthentication":"tok-123",)"
      R"("BasicPassword":"pw-456"})";
  const NotificationChannelDto channel{.label = "Hook", .jsonChannelDescription = description};
  const ULVIResponseIEnumerableNotificationChannelDto list{.data = {channel}};
  const ULVIResponseNotificationChannelDto one{.data = channel};
  for (const std::string& text : {channel.toString(), list.toString(), one.toString()}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find("tok-123"), std::string::npos);
    EXPECT_EQ(text.find("pw-456"), std::string::npos);
    EXPECT_NE(text.find(R"("jsonChannelDescription":"***")"), std::string::npos);
  }
  EXPECT_EQ(channel.toJson()["jsonChannelDescription"], description);
  EXPECT_TRUE(NotificationChannelDto::fromJson(channel.toJson()) == channel);
  EXPECT_FALSE((channel == NotificationChannelDto{.label = "Hook", .jsonChannelDescription = "{}"}));
}

}  // namespace
}  // namespace ulvicore
