#pragma once

// A user's notification switches per organization, the request that changes them, and the daily time
// window of the user's notification configuration. Keys of UserNotificationPreference are capitalised.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct UserNotificationPreference {
  std::optional<std::string> id{};
  std::optional<std::string> userId{};
  std::optional<std::string> organizationLabel{};
  std::optional<bool> enableEmailNotifications{};
  std::optional<bool> enablePushNotifications{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  ULVI_WIRE_RECORD(UserNotificationPreference)
};

// Body of PUT /user/notification-preferences/{organizationLabel}; both switches are always written.
struct UpdateNotificationPreferencesRequest {
  bool enableEmailNotifications = false;
  bool enablePushNotifications = false;
  ULVI_WIRE_RECORD(UpdateNotificationPreferencesRequest)
};

// One daily window in local time of day; ranges are not checked (an end before the start travels as is).
struct NotificationTimeRange {
  std::optional<std::int64_t> startHourLocalTime{};
  std::optional<std::int64_t> startMinuteLocalTime{};
  std::optional<std::int64_t> endHourLocalTime{};
  std::optional<std::int64_t> endMinuteLocalTime{};
  ULVI_WIRE_RECORD(NotificationTimeRange)
};

using ULVIResponseUserNotificationPreference = Envelope<std::optional<UserNotificationPreference>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in notification_preference.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::UserNotificationPreference>>;
