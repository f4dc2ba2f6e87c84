// Which keys a user update writes: built in code (the kiosk's organization move) or read from the use
// case's map of changes.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/accounts_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectQuirks;
using tevra::test::expectWrittenBackMasked;
using tevra::test::json;

TEST(UserUpdateRequestTest, BuiltInCodeWritesOnlyWhatIsSet) {
  // The kiosk's organization move: two keys, no lists.
  EXPECT_EQ((UserUpdateRequest{.oid = "u-1", .organizationLabel = "org-b"}).toJson().dump(),
            R"({"oid":"u-1","organizationLabel":"org-b"})");
  // Lists given in code are written, empty ones too.
  EXPECT_EQ((UserUpdateRequest{.oid = "u-1", .rights = std::vector<std::string>{}}).toJson().dump(),
            R"({"oid":"u-1","rights":[]})");
  EXPECT_EQ(UserUpdateRequest{}.toJson().dump(), "{}");
}

TEST(UserUpdateRequestTest, ReadMapsAlwaysWriteTheirLists) {
  expectQuirks<UserUpdateRequest>({
      {"{}", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"extraOrganization":null,"rights":null})", R"({"extraOrganization":[],"rights":[]})"},
      // Keys the record does not know (an "id" beside "oid") are dropped.
      {R"({"id":"x","oid":"u-1"})", R"({"oid":"u-1","extraOrganization":[],"rights":[]})"},
      {R"({"role":4.0,"isCall":null})", R"({"role":4,"extraOrganization":[],"rights":[]})"},
      // A configuration writes its three lists even when the map had none, in table order.
      {R"({"config":{"receiveMonthlyReport":false,"preferredLanguage":"nl","receiveWeeklyReport":true}})",
       R"({"config":{"preferredLanguage":"nl","fallNotificationScheduledRanges":[],
           "bedNotificationScheduledRanges":[],"notificationSourceCustomRoomList":[],
           "receiveWeeklyReport":true,"receiveMonthlyReport":false},"extraOrganization":[],"rights":[]})"},
      {R"({"config":{"repeat":2.9,"fallNotificationScheduledRanges":[{}]}})",
       R"({"config":{"repeat":2,"fallNotificationScheduledRanges":[{}],"bedNotificationScheduledRanges":[],
           "notificationSourceCustomRoomList":[]},"extraOrganization":[],"rights":[]})"},
      {R"({"role":"4"})", nullptr},
      {R"({"email":5})", nullptr},
      {R"({"config":[]})", nullptr},
      {R"({"config":{"repeat":"3"}})", nullptr},
      {R"({"extraOrganization":[{"role":2},"org"]})", nullptr},
      {R"({"rights":["a",1]})", nullptr},
      {R"({"config":{"notificationSourceCustomRoomList":[null]}})", nullptr},
  });
  // Ranges travel unchecked, key for key like the notification time range.
  expectQuirks<UserUpdateScheduledRange>({
      {"{}", "{}"},
      {R"({"startHourLocalTime":25,"endHourLocalTime":-1.5})", R"({"startHourLocalTime":25,"endHourLocalTime":-1})"},
  });
}

// The map the user update use case builds: identity, contact, role, configuration and password.
TEST(UserUpdateRequestTest, UseCaseMapIsSentBackKeyForKey) {
  expectWrittenBackMasked<UserUpdateRequest>(
      json(R"({"oid":"u-1","username":"jdoe","password":"n3w-pass","email":"j@doe.test","phone":"+3212",
        "isCall":true,"firstName":"Jo","lastName":"Doe","role":3,"isNotificationUser":false,
        "sendMailToUser":true,"config":{"notificationText":"Fall!","repeat":3,"preferredLanguage":"fr",
          "enableFallNotification":true,"enableBedExitNotification":false,"isFallNotificationScheduled":true,
          "fallNotificationScheduledRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,
            "endHourLocalTime":6,"endMinuteLocalTime":0}],"isBedNotificationScheduled":false,
          "bedNotificationScheduledRanges":[],"isNotificationSourceCustomRoomList":true,
          "notificationSourceCustomRoomList":["r1"],"receiveWeeklyReport":true,"receiveMonthlyReport":true,
          "receiveYearlyReport":false},
        "needNewPassword":true,"extraOrganization":[{"role":2,"organizationLabel":"org-b"}],
        "rights":["canBash","canExport"],"organizationLabel":"org-a"})"),
      {"n3w-pass"});
  const auto a = UserUpdateRequest::fromJson(json(R"({"rights":["a","b"]})"));
  const auto b = UserUpdateRequest::fromJson(json(R"({"rights":["b","a"]})"));
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace ulvicore
