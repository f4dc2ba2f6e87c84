// Open API users as PUT /user answers them, and the user update read from the use case's map of edited
// values: written back key for key, read quirks and failures, and the update read so that lists it was
// never given stay out of the body.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::expectQuirks;
using tevra::test::openapi_accounts::expectReadFails;
using tevra::test::openapi_accounts::expectWrittenBack;
using tevra::test::openapi_accounts::json;
using tevra::test::openapi_accounts::Json;

// A notification user as the creation answer returns it, in writer order.
constexpr const char* kUser = R"({"oid":"u-1","version":4,"username":"call-1","email":"n@b.test",
  "phone":"+3212","isCall":true,"isNotificationUser":true,"firstName":"Night","lastName":"Desk","role":3,
  "sensor":{"duid":"d-1","wanSignal":-61,"responseTime4g":12.5,"ulvicore":{"b":1,"a":[true]}},
  "config":{"preferredLanguage":"fr","enableFallNotification":true,"enableBedExitNotification":false,
    "isFallNotificationScheduled":true,"fallNotificationScheduledRanges":[{"startHourLocalTime":22,
      "startMinuteLocalTime":0,"endHourLocalTime":6,"endMinuteLocalTime":30}],
    "isBedNotificationScheduled":false,"bedNotificationScheduledRanges":[],"schedule":[true,false],
    "isNotificationSourceCustomRoomList":true,"notificationSourceCustomRoomList":["r-1","r-2"],
    "receiveWeeklyReport":true,"receiveMonthlyReport":false,"receiveYearlyReport":false},
  "needNewPassword":false,"organizationLabel":"org-a","lastActionAt":"2024-03-01T10:00:00.000Z",
  "deleted":false,"createdAt":"2024-02-29T23:59:59.123456","extraOrganization":[{"organizationLabel":"org-b",
  "role":2}],"twofaenabled":false,"rights":["canExport"],"password":"s3rver-pw"})";

TEST(OpenApiUserTest, CreationAnswerIsWrittenBackKeyForKey) {
  expectWrittenBack<User>(json(kUser), {"s3rver-pw"});
  expectWrittenBack<ULVIResponseUser>(json(std::string(R"({"data":)") + kUser + R"(,"status":200,"message":"ok",
    "code":0})"),
                                      {"s3rver-pw"});
  const User user = User::fromJson(json(kUser));
  EXPECT_EQ(user.role, UserRoleCode::value_3);
  EXPECT_EQ(toString(*user.role), "UserRoleCode.value_3");
  EXPECT_FALSE(user.createdAt->utc);  // no zone: local time, written back without one
}

TEST(OpenApiUserTest, ReadQuirksAndFailures) {
  expectQuirks<User>({
      // Lists absent or null are written back empty.
      {"{}", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"extraOrganization":null,"rights":null,"config":null})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"config":{}})",
       R"({"config":{"fallNotificationScheduledRanges":[],"bedNotificationScheduledRanges":[],"schedule":[],
           "notificationSourceCustomRoomList":[]},"extraOrganization":[],"rights":[]})"},
      // A role that is no member reads as none and is left out; a whole real matches its member.
      {R"({"role":12})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"role":"3"})", R"({"extraOrganization":[],"rights":[]})"},
      {R"({"role":3.0})", R"({"role":3,"extraOrganization":[],"rights":[]})"},
      {R"({"role":0})", R"({"role":0,"extraOrganization":[],"rights":[]})"},
      {R"({"version":2.9,"id":"dropped"})", R"({"version":2,"extraOrganization":[],"rights":[]})"},
      // Dates: an offset is applied and written in UTC; a date alone is local midnight.
      {R"({"lastActionAt":"2024-03-01T12:00:00+02:00"})",
       R"({"lastActionAt":"2024-03-01T10:00:00.000Z","extraOrganization":[],"rights":[]})"},
      {R"({"createdAt":"2024-03-01"})",
       R"({"createdAt":"2024-03-01T00:00:00.000","extraOrganization":[],"rights":[]})"},
      {R"({"createdAt":"2024-02-30T10:00:00Z"})", nullptr},
      {R"({"version":"4"})", nullptr},
      {R"({"isCall":"true"})", nullptr},
      {R"({"rights":["a",null]})", nullptr},
      {R"({"extraOrganization":[{"role":"2"}]})", nullptr},
      {R"({"sensor":[]})", nullptr},
      {R"({"config":{"schedule":[1]}})", nullptr},
  });
  expectQuirks<ULVIResponseUser>({
      {"{}", "{}"},
      {R"({"status":200.0,"message":"ok"})", R"({"status":200,"message":"ok"})"},
      {R"({"Data":{"oid":"u"},"code":4.9})", R"({"code":4})"},
      {R"({"status":"200"})", nullptr},
      {R"({"data":[]})", nullptr},
  });
  expectReadFails<ULVIResponseUser>(
      json(R"({"data":{"config":{"fallNotificationScheduledRanges":[{"endHourLocalTime":"6"}]}}})"),
      "data.config.fallNotificationScheduledRanges[0].endHourLocalTime");
}

TEST(OpenApiUserTest, ListsCompareInOrderAndRolesReadByNumber) {
  const auto a = User::fromJson(json(R"({"rights":["a","b"]})"));
  EXPECT_FALSE(a == User::fromJson(json(R"({"rights":["b","a"]})")));
  EXPECT_TRUE(a == User::fromJson(json(R"({"rights":["a","b"],"unknown":1})")));
  EXPECT_EQ(a.hashCode(), User::fromJson(json(R"({"rights":["a","b"]})")).hashCode());
  EXPECT_EQ(userRoleCodeNullableFromJson(json("11")), UserRoleCode::value_11);
  EXPECT_EQ(userRoleCodeNullableFromJson(json("-1")), std::nullopt);
}

// The map the user update use case builds from a form: an "id" beside "oid", and a configuration that
// changes the language and two report choices only.
constexpr const char* kEditedValues = R"({"id":"u-1","oid":"u-1","email":"j@doe.test","firstName":"Jo",
  "lastName":"Doe","role":3,"phone":"+3212","config":{"preferredLanguage":"nl","receiveWeeklyReport":true,
  "receiveMonthlyReport":false},"needNewPassword":false})";

void expectQuirksKeepingAbsentLists(std::initializer_list<tevra::test::openapi_accounts::Quirk> quirks) {
  for (const auto& q : quirks) {
    SCOPED_TRACE(q.given);
    if (q.written == nullptr) {
      EXPECT_THROW((void)UserUpdateRequest::fromJsonKeepingAbsentLists(json(q.given)), ulvi::wire::ReadError);
    } else {
      EXPECT_EQ(UserUpdateRequest::fromJsonKeepingAbsentLists(json(q.given)).toJson().dump(), json(q.written).dump());
    }
  }
}

TEST(OpenApiUserTest, UpdateReadFromEditedValuesWritesEveryListButCanKeepAbsentOnesOut) {
  // Read by the record's reader, every list comes back empty, in writer order, without "id".
  EXPECT_EQ(UserUpdateRequest::fromJson(json(kEditedValues)).toJson().dump(),
            json(R"({"oid":"u-1","email":"j@doe.test","phone":"+3212","firstName":"Jo","lastName":"Doe","role":3,
              "config":{"preferredLanguage":"nl","fallNotificationScheduledRanges":[],
                "bedNotificationScheduledRanges":[],"notificationSourceCustomRoomList":[],
                "receiveWeeklyReport":true,"receiveMonthlyReport":false},"needNewPassword":false,
              "extraOrganization":[],"rights":[]})")
                .dump());
  // Read keeping absent lists, a language change sends no list that would clear the user's rights,
  // extra organizations, windows or rooms; lists the map gives (empty or null) are told apart.
  const auto kept = UserUpdateRequest::fromJsonKeepingAbsentLists(json(kEditedValues));
  EXPECT_FALSE(kept.rights.has_value());
  EXPECT_FALSE(kept.extraOrganization.has_value());
  EXPECT_EQ(kept.toJson().dump(),
            json(R"({"oid":"u-1","email":"j@doe.test","phone":"+3212","firstName":"Jo","lastName":"Doe","role":3,
              "config":{"preferredLanguage":"nl","receiveWeeklyReport":true,"receiveMonthlyReport":false},
              "needNewPassword":false})")
                .dump());
  expectQuirksKeepingAbsentLists({
      {R"({"rights":[],"extraOrganization":null})", R"({"rights":[]})"},
      {R"({"config":{"notificationSourceCustomRoomList":["r-1"],"fallNotificationScheduledRanges":[{}]}})",
       R"({"config":{"fallNotificationScheduledRanges":[{}],"notificationSourceCustomRoomList":["r-1"]}})"},
      {R"({"rights":"all"})", nullptr},
  });
  // The plain reader is unchanged after a read that kept lists out, also one that failed.
  EXPECT_EQ(UserUpdateRequest::fromJson(json("{}")).toJson().dump(), R"({"extraOrganization":[],"rights":[]})");
}

TEST(OpenApiUserTest, UpdateReadQuirksAndFailures) {
  expectQuirks<UserUpdateRequest>({
      {R"({"role":4.9,"isCall":null,"password":"pw"})",
       R"({"password":"pw","role":4,"extraOrganization":[],"rights":[]})"},
      {R"({"extraOrganization":[{"organizationLabel":"org-b","role":2}]})",
       R"({"extraOrganization":[{"role":2,"organizationLabel":"org-b"}],"rights":[]})"},
      {R"({"config":{"repeat":2.9,"bedNotificationScheduledRanges":[{"endMinuteLocalTime":-1.5}]}})",
       R"({"config":{"repeat":2,"fallNotificationScheduledRanges":[],"bedNotificationScheduledRanges":[
           {"endMinuteLocalTime":-1}],"notificationSourceCustomRoomList":[]},"extraOrganization":[],"rights":[]})"},
      {R"({"role":"4"})", nullptr},
      {R"({"config":[]})", nullptr},
      {R"({"config":{"schedule":"ignored","notificationSourceCustomRoomList":[null]}})", nullptr},
      {R"({"extraOrganization":[{"role":2},"org-b"]})", nullptr},
      {R"({"rights":["a",1]})", nullptr},
  });
}

}  // namespace
}  // namespace openapi
