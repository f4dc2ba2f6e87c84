#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(UserUpdateScheduledRange, {"startHourLocalTime", &UserUpdateScheduledRange::startHourLocalTime},
                 {"startMinuteLocalTime", &UserUpdateScheduledRange::startMinuteLocalTime},
                 {"endHourLocalTime", &UserUpdateScheduledRange::endHourLocalTime},
                 {"endMinuteLocalTime", &UserUpdateScheduledRange::endMinuteLocalTime})

ULVI_WIRE_FIELDS(UserUpdateConfig, {"notificationText", &UserUpdateConfig::notificationText},
                 {"repeat", &UserUpdateConfig::repeat}, {"preferredLanguage", &UserUpdateConfig::preferredLanguage},
                 {"enableFallNotification", &UserUpdateConfig::enableFallNotification},
                 {"enableBedExitNotification", &UserUpdateConfig::enableBedExitNotification},
                 {"isFallNotificationScheduled", &UserUpdateConfig::isFallNotificationScheduled},
                 {"fallNotificationScheduledRanges", &UserUpdateConfig::fallNotificationScheduledRanges},
                 {"isBedNotificationScheduled", &UserUpdateConfig::isBedNotificationScheduled},
                 {"bedNotificationScheduledRanges", &UserUpdateConfig::bedNotificationScheduledRanges},
                 {"isNotificationSourceCustomRoomList", &UserUpdateConfig::isNotificationSourceCustomRoomList},
                 {"notificationSourceCustomRoomList", &UserUpdateConfig::notificationSourceCustomRoomList},
                 {"receiveWeeklyReport", &UserUpdateConfig::receiveWeeklyReport},
                 {"receiveMonthlyReport", &UserUpdateConfig::receiveMonthlyReport},
                 {"receiveYearlyReport", &UserUpdateConfig::receiveYearlyReport})

ULVI_WIRE_FIELDS(UserUpdateExtraOrganization, {"role", &UserUpdateExtraOrganization::role},
                 {"organizationLabel", &UserUpdateExtraOrganization::organizationLabel})

ULVI_WIRE_FIELDS(UserUpdateRequest, {"oid", &UserUpdateRequest::oid}, {"username", &UserUpdateRequest::username},
                 {"password", &UserUpdateRequest::password, ulvi::wire::secret}, {"email", &UserUpdateRequest::email},
                 {"phone", &UserUpdateRequest::phone}, {"isCall", &UserUpdateRequest::isCall},
                 {"firstName", &UserUpdateRequest::firstName}, {"lastName", &UserUpdateRequest::lastName},
                 {"role", &UserUpdateRequest::role}, {"isNotificationUser", &UserUpdateRequest::isNotificationUser},
                 {"sendMailToUser", &UserUpdateRequest::sendMailToUser}, {"config", &UserUpdateRequest::config},
                 {"needNewPassword", &UserUpdateRequest::needNewPassword},
                 {"extraOrganization", &UserUpdateRequest::extraOrganization}, {"rights", &UserUpdateRequest::rights},
                 {"organizationLabel", &UserUpdateRequest::organizationLabel})

}  // namespace ulvicore
