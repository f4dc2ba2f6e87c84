#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using ulvi::wire::secret;

ULVI_WIRE_ENUM_MEMBERS(UserRoleCode, userRoleCode, {"value_0", 0}, {"value_1", 1}, {"value_2", 2}, {"value_3", 3},
                       {"value_4", 4}, {"value_5", 5}, {"value_6", 6}, {"value_7", 7}, {"value_8", 8}, {"value_9", 9},
                       {"value_10", 10}, {"value_11", 11})

ULVI_WIRE_FIELDS(NotificationTimeRange, {"startHourLocalTime", &NotificationTimeRange::startHourLocalTime},
                 {"startMinuteLocalTime", &NotificationTimeRange::startMinuteLocalTime},
                 {"endHourLocalTime", &NotificationTimeRange::endHourLocalTime},
                 {"endMinuteLocalTime", &NotificationTimeRange::endMinuteLocalTime})

ULVI_WIRE_FIELDS(UserConfig, {"preferredLanguage", &UserConfig::preferredLanguage},
                 {"enableFallNotification", &UserConfig::enableFallNotification},
                 {"enableBedExitNotification", &UserConfig::enableBedExitNotification},
                 {"isFallNotificationScheduled", &UserConfig::isFallNotificationScheduled},
                 {"fallNotificationScheduledRanges", &UserConfig::fallNotificationScheduledRanges},
                 {"isBedNotificationScheduled", &UserConfig::isBedNotificationScheduled},
                 {"bedNotificationScheduledRanges", &UserConfig::bedNotificationScheduledRanges},
                 {"schedule", &UserConfig::schedule},
                 {"isNotificationSourceCustomRoomList", &UserConfig::isNotificationSourceCustomRoomList},
                 {"notificationSourceCustomRoomList", &UserConfig::notificationSourceCustomRoomList},
                 {"receiveWeeklyReport", &UserConfig::receiveWeeklyReport},
                 {"receiveMonthlyReport", &UserConfig::receiveMonthlyReport},
                 {"receiveYearlyReport", &UserConfig::receiveYearlyReport})

ULVI_WIRE_FIELDS(RoleInOrg, {"organizationLabel", &RoleInOrg::organizationLabel}, {"role", &RoleInOrg::role})

ULVI_WIRE_FIELDS(User, {"oid", &User::oid}, {"version", &User::version}, {"username", &User::username},
                 {"email", &User::email}, {"phone", &User::phone}, {"isCall", &User::isCall},
                 {"isNotificationUser", &User::isNotificationUser}, {"firstName", &User::firstName},
                 {"lastName", &User::lastName}, {"role", &User::role}, {"sensor", &User::sensor},
                 {"config", &User::config}, {"needNewPassword", &User::needNewPassword},
                 {"organizationLabel", &User::organizationLabel}, {"lastActionAt", &User::lastActionAt},
                 {"deleted", &User::deleted}, {"createdAt", &User::createdAt},
                 {"extraOrganization", &User::extraOrganization}, {"twofaenabled", &User::twofaenabled},
                 {"rights", &User::rights}, {"password", &User::password, secret})

ULVI_WIRE_REGISTER(ULVIResponseUser)

ULVI_WIRE_FIELDS(UserAuthenticateRequest, {"username", &UserAuthenticateRequest::username},
                 {"password", &UserAuthenticateRequest::password, secret},
                 {"organizationLabel", &UserAuthenticateRequest::organizationLabel})

ULVI_WIRE_FIELDS(UpdatePasswordRequest, {"oldPassword", &UpdatePasswordRequest::oldPassword, secret},
                 {"password", &UpdatePasswordRequest::password, secret})

}  // namespace openapi

template struct ulvi::wire::Envelope<std::optional<openapi::User>>;
