#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(NotificationPreferenceTest, ReadsCapitalisedKeysOnly) {
  const auto answer = ULVIResponseUserNotificationPreference::fromJson(json(R"({"data":{
      "UpdatedAt":"2024-03-02T10:00:00.123456+01:00","Id":"p1","UserId":"u1","OrganizationLabel":"org",
      "EnableEmailNotifications":true,"EnablePushNotifications":false,"CreatedAt":"2024-03-01T10:00:00Z"},
      "status":200})"));
  ASSERT_TRUE(answer.data);
  EXPECT_EQ(answer.data->enableEmailNotifications, true);
  EXPECT_EQ(answer.toString(),
            R"({"data":{"Id":"p1","UserId":"u1","OrganizationLabel":"org","EnableEmailNotifications":true,)"
            R"("EnablePushNotifications":false,"CreatedAt":"2024-03-01T10:00:00.000Z",)"
            R"("UpdatedAt":"2024-03-02T09:00:00.123456Z"},"status":200})");
  expectRoundTrip<ULVIResponseUserNotificationPreference>(answer.toJson());

  const auto lower = UserNotificationPreference::fromJson(
      json(R"({"enableEmailNotifications":true,"enablePushNotifications":true,"id":"p1"})"));
  EXPECT_FALSE(lower.enableEmailNotifications || lower.enablePushNotifications || lower.id);
  EXPECT_EQ(lower.toString(), "{}");

  expectReadFails<UserNotificationPreference>(json(R"({"EnableEmailNotifications":"true"})"),
                                              "EnableEmailNotifications");
  expectReadFails<UserNotificationPreference>(json(R"({"UserId":7})"), "UserId");
  expectReadFails<UserNotificationPreference>(json(R"({"CreatedAt":"2024-02-30T00:00:00Z"})"), "CreatedAt");
}

TEST(NotificationPreferenceTest, UpdateRequestAlwaysWritesBothSwitches) {
  EXPECT_EQ(UpdateNotificationPreferencesRequest{}.toString(),
            R"({"EnableEmailNotifications":false,"EnablePushNotifications":false})");
  const UpdateNotificationPreferencesRequest request{.enableEmailNotifications = true,
                                                     .enablePushNotifications = false};
  EXPECT_EQ(request.toString(), R"({"EnableEmailNotifications":true,"EnablePushNotifications":false})");
}

TEST(NotificationPreferenceTest, TimeRangeCarriesNumbersUnchecked) {
  const auto range = NotificationTimeRange::fromJson(
      json(R"({"startHourLocalTime":22.0,"startMinuteLocalTime":30,"endHourLocalTime":6,"endMinuteLocalTime":0})"));
  EXPECT_EQ(range.startHourLocalTime, 22);
  EXPECT_EQ(range.toString(),
            R"({"startHourLocalTime":22,"startMinuteLocalTime":30,"endHourLocalTime":6,"endMinuteLocalTime":0})");
  EXPECT_EQ(NotificationTimeRange::fromJson(json(R"({"startHourLocalTime":25})")).startHourLocalTime, 25);
  EXPECT_EQ(NotificationTimeRange::fromJson(json("{}")).toString(), "{}");
  expectReadFails<NotificationTimeRange>(json(R"({"startHourLocalTime":"8"})"), "startHourLocalTime");
}

}  // namespace
}  // namespace ulvicore
