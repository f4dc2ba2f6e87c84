// The core user, login and session records: key quirks, the login answer's writer, and masked secrets.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/accounts_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectQuirks;
using tevra::test::expectWrittenBack;
using tevra::test::expectWrittenBackMasked;
using tevra::test::json;

constexpr const char* kUser = R"({"password":"$2b$10$encrypted","username":"jdoe","email":"j@doe.test",
  "phone":"+3212","isCall":false,"isNotificationUser":true,"firstName":"Jo","lastName":"Doe","role":4,
  "sensor":{"duid":"d1","wanSignal":-60,"responseTime4g":1.5},
  "config":{"preferredLanguage":"fr","enableFallNotification":true,"isFallNotificationScheduled":true,
    "fallNotificationScheduledRanges":[{"startHourLocalTime":22,"startMinuteLocalTime":0,
      "endHourLocalTime":6,"endMinuteLocalTime":30}],
    "bedNotificationScheduledRanges":[],"schedule":[true,false,true,true,true,false,false],
    "isNotificationSourceCustomRoomList":true,"notificationSourceCustomRoomList":["r1","r2"],
    "receiveWeeklyReport":true,"receiveMonthlyReport":false},
  "needNewPassword":false,"organizationLabel":"org-a","lastActionAt":"2024-03-01T10:00:00.000Z",
  "deleted":false,"createdAt":"2023-12-31T23:59:59.123456",
  "extraOrganization":[{"organizationLabel":"org-b","role":2},{"organizationLabel":"org-c","role":7}],
  "twofaenabled":true,"rights":["canBash","canExport"],"oid":"u-1","version":17})";

constexpr const char* kAnswer = R"({"oid":"u-1","jwt":"eyJhbGciOi.payload.sig","expiresAt":"not a date",
  "username":"jdoe","role":3,"needNewPassword":false,"organizationLabel":"org-a",
  "extraOrganization":[{"organizationLabel":"org-b","role":2}],"firstName":"Jo","lastName":"Doe",
  "rights":["canBash"],"twofactorauthtoken":"2fa-token","needstwofactor":true,
  "twofactorgeneratedauthkey":"2fa-key","affinity":"broker"})";

TEST(UserRecordTest, ReceivedRecordsAreWrittenBackKeyForKey) {
  expectWrittenBackMasked<User>(json(kUser), {"$2b$10$encrypted"});
  expectWrittenBackMasked<UserAuthenticateAnswer>(json(kAnswer), {"eyJhbGciOi", "2fa-token", "2fa-key"});
  const std::string who = std::string(R"({"user":)") + kUser +
                          R"(,"lastActionDateBeforeExtend":"2024-03-01T10:00:00.000Z",
      "lastActionDateAfterExtend":"2024-03-01T10:05:00.000Z","secondsSinceLastAction":12.5,
      "tokenExpiresAt":"2024-03-02T10:00:00.000Z","secondsUntilExpiration":3600.0})";
  expectWrittenBackMasked<WhoAmIResponse>(json(who), {"$2b$10$encrypted"});
  expectWrittenBackMasked<ULVIResponseIEnumerableUser>(
      json(std::string(R"({"data":[)") + kUser + R"(,{"extraOrganization":[],"rights":[]}],"status":200})"),
      {"$2b$10$encrypted"});
  expectWrittenBack<ULVIResponseUser>(json(R"({"data":{"username":"a","extraOrganization":[],"rights":[]},
      "status":200,"message":"ok","code":0})"));
}

TEST(UserRecordTest, Quirks) {
  expectQuirks<User>({
      // Only the two lists are written for an empty user, in table order.
      {"{}", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"extraOrganization":null,"rights":null,"config":null})", R"({"extraOrganization":[],"rights":[]})"},
      // The role is the enum: any number that equals a member reads, anything else is absent, never an error.
      {R"({"role":4.0})", R"({"role":4,"extraOrganization":[],"rights":[]})"},
      {R"({"role":0})", R"({"role":0,"extraOrganization":[],"rights":[]})"},
      {R"({"role":12})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"role":"4"})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"role":4.9})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"version":2.9,"twofaenabled":true,"twoFaEnabled":false})",
       R"({"extraOrganization":[],"twofaenabled":true,"rights":[],"version":2})"},
      {R"({"createdAt":"2024-03-01T12:00:00+02:00"})",
       R"({"createdAt":"2024-03-01T10:00:00.000Z","extraOrganization":[],"rights":[]})"},
      {R"({"createdAt":"2024-03-01T12:00:00"})",
       R"({"createdAt":"2024-03-01T12:00:00.000","extraOrganization":[],"rights":[]})"},
      {R"({"version":"17"})", nullptr},
      {R"({"email":5})", nullptr},
      {R"({"sensor":[]})", nullptr},
      {R"({"rights":"canBash"})", nullptr},
      {R"({"rights":["a",null]})", nullptr},
      {R"({"extraOrganization":[{"role":"2"}]})", nullptr},
      {R"({"lastActionAt":"yesterday"})", nullptr},
      {R"({"config":{"schedule":[true,1]}})", nullptr},
  });
  expectQuirks<UserConfig>({
      {"{}", R"({"fallNotificationScheduledRanges":[],"bedNotificationScheduledRanges":[],"schedule":[],
                 "notificationSourceCustomRoomList":[]})"},
      {R"({"bedNotificationScheduledRanges":[3]})", nullptr},
      {R"({"notificationSourceCustomRoomList":[true]})", nullptr},
  });
  expectQuirks<UserAuthenticateAnswer>({
      {"{}", R"({"extraOrganization":[],"rights":[]})"},
      // Here the role is a plain integer: truncated, and a text fails.
      {R"({"role":4.9})", R"({"role":4,"extraOrganization":[],"rights":[]})"},
      {R"({"role":12})", R"({"role":12,"extraOrganization":[],"rights":[]})"},
      {R"({"role":"4"})", nullptr},
      {R"({"expiresAt":"2024-03-01T12:00:00+02:00"})",
       R"({"expiresAt":"2024-03-01T12:00:00+02:00","extraOrganization":[],"rights":[]})"},
      {R"({"expiresAt":1709287200})", nullptr},
  });
  expectQuirks<WhoAmIResponse>({
      {R"({"secondsUntilExpiration":3600})", R"({"secondsUntilExpiration":3600.0})"},
      {R"({"user":"u-1"})", nullptr},
  });
  // A list envelope reads a missing or null data as []; a null element or a number in it fails.
  expectQuirks<ULVIResponseIEnumerableUser>({
      {"{}", R"({"data":[]})"},
      {R"({"data":null,"status":200.0,"code":4.9,"Status":1})", R"({"data":[],"status":200,"code":4})"},
      {R"({"data":[null]})", nullptr},
      {R"({"data":[1]})", nullptr},
      {R"({"status":"200"})", nullptr},
  });
  expectQuirks<ULVIResponseUserAuthenticateAnswer>({{"{}", "{}"}});
  EXPECT_EQ(userRoleCodeNullableFromJson(json("11")), UserRoleCode::value_11);
  EXPECT_EQ(userRoleCodeNullableFromJson(json("-1")), std::nullopt);
  EXPECT_EQ(toString(UserRoleCode::value_4), "UserRoleCode.value_4");
}

TEST(UserRecordTest, ListOrderMattersForEquality) {
  const User a = User::fromJson(json(kUser));
  base::json::Json swapped = json(kUser);
  std::swap(swapped["extraOrganization"][0], swapped["extraOrganization"][1]);
  EXPECT_FALSE(a == User::fromJson(swapped));
}

TEST(UserRecordTest, RequestsWriteEveryRequiredKey) {
  EXPECT_EQ((UserAuthenticateRequest{.username = "jdoe", .organizationLabel = "org-a"}).toJson().dump(),
            R"({"username":"jdoe","password":"","organizationLabel":"org-a"})");
  EXPECT_EQ((UserImpersonateRequest{.username = "jdoe", .organizationLabel = "org-a"}).toJson().dump(),
            R"({"username":"jdoe","organizationLabel":"org-a"})");
  EXPECT_EQ((UpdatePasswordRequest{.oldPassword = "old", .password = "new"}).toJson().dump(),
            R"({"oldPassword":"old","password":"new"})");
  EXPECT_EQ(UserVersion{}.toJson().dump(), R"({"version":0})");
}

// The text form (what logs show) masks passwords, tokens and two-factor values, at any depth; the writer
// and equality still see the real values.
TEST(UserRecordTest, TextFormMasksSecrets) {
  const UserAuthenticateRequest login{.username = "jdoe", .password = "hunter2", .organizationLabel = "org-a"};
  EXPECT_EQ(login.toString(), R"({"username":"jdoe","password":"***","organizationLabel":"org-a"})");
  EXPECT_EQ(login.toJson()["password"], "hunter2");
  EXPECT_EQ(UserAuthenticateRequest{.username = "jdoe"}.toString(),
            R"({"username":"jdoe","password":"***","organizationLabel":""})");
  EXPECT_FALSE(login == (UserAuthenticateRequest{.username = "jdoe", .password = "x", .organizationLabel = "org-a"}));
  EXPECT_EQ((UpdatePasswordRequest{.oldPassword = "old", .password = "new"}).toString(),
            R"({"oldPassword":"***","password":"***"})");

  const auto answer = ULVIResponseUserAuthenticateAnswer::fromJson(json(std::string(R"({"data":)") + kAnswer + "}"));
  const std::string text = answer.toString();
  EXPECT_NE(text.find(R"("jwt":"***")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("username":"jdoe")"), std::string::npos) << text;
  EXPECT_EQ(answer.toJson()["data"]["jwt"], "eyJhbGciOi.payload.sig");

  // An absent secret stays absent rather than showing a mask.
  EXPECT_EQ(User{.username = "a"}.toString(), R"({"username":"a","extraOrganization":[],"rights":[]})");
  const auto who = WhoAmIResponse::fromJson(json(R"({"user":{"password":"p@ss","oid":"u"}})"));
  EXPECT_EQ(who.toString(), R"({"user":{"password":"***","extraOrganization":[],"rights":[],"oid":"u"}})");
}

}  // namespace
}  // namespace ulvicore
