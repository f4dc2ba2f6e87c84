#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(UserNotificationPreference, {"Id", &UserNotificationPreference::id},
                 {"UserId", &UserNotificationPreference::userId},
                 {"OrganizationLabel", &UserNotificationPreference::organizationLabel},
                 {"EnableEmailNotifications", &UserNotificationPreference::enableEmailNotifications},
                 {"EnablePushNotifications", &UserNotificationPreference::enablePushNotifications},
                 {"CreatedAt", &UserNotificationPreference::createdAt},
                 {"UpdatedAt", &UserNotificationPreference::updatedAt})

ULVI_WIRE_FIELDS(UpdateNotificationPreferencesRequest,
                 {"EnableEmailNotifications", &UpdateNotificationPreferencesRequest::enableEmailNotifications},
                 {"EnablePushNotifications", &UpdateNotificationPreferencesRequest::enablePushNotifications})

ULVI_WIRE_FIELDS(NotificationTimeRange, {"startHourLocalTime", &NotificationTimeRange::startHourLocalTime},
                 {"startMinuteLocalTime", &NotificationTimeRange::startMinuteLocalTime},
                 {"endHourLocalTime", &NotificationTimeRange::endHourLocalTime},
                 {"endMinuteLocalTime", &NotificationTimeRange::endMinuteLocalTime})

ULVI_WIRE_REGISTER(ULVIResponseUserNotificationPreference)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::UserNotificationPreference>>;
