#pragma once

// The open API's user as PUT /user answers it (inside ULVIResponseUser), with its notification
// configuration and extra roles; the login and impersonation body; the password change. On the open API a
// notification channel of the call or SMS kind is a user with isNotificationUser true. Passwords are masked
// in the text forms (and so in logs). Not the core server's namesakes.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/sensor.h"

namespace openapi {

// The role of a User; each member's wire value is the integer in its name (the codes of ROLES).
enum class UserRoleCode {
  swaggerGeneratedUnknown,
  value_0,
  value_1,
  value_2,
  value_3,
  value_4,
  value_5,
  value_6,
  value_7,
  value_8,
  value_9,
  value_10,
  value_11,
};
ULVI_WIRE_ENUM(UserRoleCode, userRoleCode)

// One daily window in the organization's local time; carried unchecked.
struct NotificationTimeRange {
  std::optional<std::int64_t> startHourLocalTime{};
  std::optional<std::int64_t> startMinuteLocalTime{};
  std::optional<std::int64_t> endHourLocalTime{};
  std::optional<std::int64_t> endMinuteLocalTime{};
  ULVI_WIRE_RECORD(NotificationTimeRange)
};

// A user's notification settings; its four lists are always written. `schedule` is carried, not read.
struct UserConfig {
  std::optional<std::string> preferredLanguage{};
  std::optional<bool> enableFallNotification{};
  std::optional<bool> enableBedExitNotification{};
  std::optional<bool> isFallNotificationScheduled{};
  std::vector<NotificationTimeRange> fallNotificationScheduledRanges{};
  std::optional<bool> isBedNotificationScheduled{};
  std::vector<NotificationTimeRange> bedNotificationScheduledRanges{};
  std::vector<bool> schedule{};
  std::optional<bool> isNotificationSourceCustomRoomList{};
  std::vector<std::string> notificationSourceCustomRoomList{};
  std::optional<bool> receiveWeeklyReport{};
  std::optional<bool> receiveMonthlyReport{};
  std::optional<bool> receiveYearlyReport{};
  ULVI_WIRE_RECORD(UserConfig)
};

// A role in a further organization; `role` is the plain integer code. Note the key order, the reverse of
// UserUpdateExtraOrganization.
struct RoleInOrg {
  std::optional<std::string> organizationLabel{};
  std::optional<std::int64_t> role{};
  ULVI_WIRE_RECORD(RoleInOrg)
};

struct User {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::optional<std::string> username{};
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};              // telephone notifications are calls (true) or messages
  std::optional<bool> isNotificationUser{};  // a notification channel, not a person
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::optional<UserRoleCode> role{};  // a value that is no member (12, the text "3") reads as absent
  std::optional<Sensor> sensor{};
  std::optional<UserConfig> config{};
  std::optional<bool> needNewPassword{};
  std::optional<std::string> organizationLabel{};
  std::optional<DateTime> lastActionAt{};
  std::optional<bool> deleted{};
  std::optional<DateTime> createdAt{};
  std::vector<RoleInOrg> extraOrganization{};
  std::optional<bool> twofaenabled{};
  std::vector<std::string> rights{};
  std::optional<std::string> password{};  // secret
  ULVI_WIRE_RECORD(User)
};

using ULVIResponseUser = Envelope<std::optional<User>>;

// Body of POST /user/authenticate and POST /user/impersonate; every key is always written, the empty
// password of an impersonation too. A kiosk login sends the organization label "*".
struct UserAuthenticateRequest {
  std::string username{};
  std::string password{};  // secret
  std::string organizationLabel{};
  ULVI_WIRE_RECORD(UserAuthenticateRequest)
};

// Body of POST /user/password.
struct UpdatePasswordRequest {
  std::string oldPassword{};  // secret
  std::string password{};     // secret
  ULVI_WIRE_RECORD(UpdatePasswordRequest)
};

}  // namespace openapi

// The envelopes' members are compiled once, in user.cpp.
extern template struct ulvi::wire::Envelope<std::optional<openapi::User>>;
