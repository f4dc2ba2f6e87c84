#pragma once

// The core server's user account with its notification settings and extra roles, the login and
// impersonation requests and their answer, the session probe, the password change and the user version of
// short polls. Passwords, the JWT and the two-factor values are masked in the text form (and so in logs).
// The written UserAuthenticateAnswer is the input of the logged-in user entity: its keys are a contract.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/user_version.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The role of a User; each member's wire value is the integer in its name.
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

// A role in an organization other than the user's own; `role` is the plain numeric role code.
struct RoleInOrg {
  std::optional<std::string> organizationLabel{};
  std::optional<std::int64_t> role{};
  ULVI_WIRE_RECORD(RoleInOrg)
};

struct User {
  std::optional<std::string> password{};  // secret
  std::optional<std::string> username{};
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<bool> isCall{};
  std::optional<bool> isNotificationUser{};
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::optional<UserRoleCode> role{};  // a value that is no member (a text "4" included) reads as absent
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
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(User)
};

// Body of POST /user/authenticate; every key is always written (an empty password too).
struct UserAuthenticateRequest {
  std::string username{};
  std::string password{};  // secret
  std::string organizationLabel{};
  ULVI_WIRE_RECORD(UserAuthenticateRequest)
};

// Answer of login and impersonation. `expiresAt` is the server's text, not parsed; `role` is a plain integer.
struct UserAuthenticateAnswer {
  std::optional<std::string> oid{};
  std::optional<std::string> jwt{};  // secret
  std::optional<std::string> expiresAt{};
  std::optional<std::string> username{};
  std::optional<std::int64_t> role{};
  std::optional<bool> needNewPassword{};
  std::optional<std::string> organizationLabel{};
  std::vector<RoleInOrg> extraOrganization{};
  std::optional<std::string> firstName{};
  std::optional<std::string> lastName{};
  std::vector<std::string> rights{};
  std::optional<std::string> twofactorauthtoken{};  // secret
  std::optional<bool> needstwofactor{};
  std::optional<std::string> twofactorgeneratedauthkey{};  // secret
  std::optional<std::string> affinity{};
  ULVI_WIRE_RECORD(UserAuthenticateAnswer)
};

// Answer of GET /user/whoami.
struct WhoAmIResponse {
  std::optional<User> user{};
  std::optional<DateTime> lastActionDateBeforeExtend{};
  std::optional<DateTime> lastActionDateAfterExtend{};
  std::optional<double> secondsSinceLastAction{};
  std::optional<DateTime> tokenExpiresAt{};
  std::optional<double> secondsUntilExpiration{};
  ULVI_WIRE_RECORD(WhoAmIResponse)
};

// Body of POST /user/impersonate.
struct UserImpersonateRequest {
  std::string username{};
  std::string organizationLabel{};
  ULVI_WIRE_RECORD(UserImpersonateRequest)
};

// Body of POST /user/password.
struct UpdatePasswordRequest {
  std::string oldPassword{};  // secret
  std::string password{};     // secret
  ULVI_WIRE_RECORD(UpdatePasswordRequest)
};

using ULVIResponseUser = Envelope<std::optional<User>>;
using ULVIResponseIEnumerableUser = Envelope<std::vector<User>>;
using ULVIResponseUserAuthenticateAnswer = Envelope<std::optional<UserAuthenticateAnswer>>;
using ULVIResponseWhoAmIResponse = Envelope<std::optional<WhoAmIResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in user.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::User>>;
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::User>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::UserAuthenticateAnswer>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::WhoAmIResponse>>;
