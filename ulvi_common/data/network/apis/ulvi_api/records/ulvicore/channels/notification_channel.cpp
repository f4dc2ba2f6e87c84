#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_ENUM_MEMBERS(ChannelNotificationTypes, channelNotificationTypes, {"twiliocall", "TwilioCall"},
                       {"twiliosms", "TwilioSMS"}, {"webhook", "WebHook"}, {"mail", "Mail"},
                       {"iqmessenger", "IQMessenger"}, {"microsoftteams", "MicrosoftTeams"},
                       {"alertscript", "AlertScript"}, {"onesignalmobile", "OneSignalMobile"},
                       {"pushnotification", "PushNotification"}, {"unknown", "Unknown"})

ULVI_WIRE_FIELDS(RoomsetScopeDto, {"roomsetId", &RoomsetScopeDto::roomsetId}, {"mode", &RoomsetScopeDto::mode},
                 {"roomIds", &RoomsetScopeDto::roomIds})

ULVI_WIRE_FIELDS(
    NotificationChannelDto, {"id", &NotificationChannelDto::id}, {"label", &NotificationChannelDto::label},
    {"organizationLabel", &NotificationChannelDto::organizationLabel},
    {"createdAt", &NotificationChannelDto::createdAt}, {"updatedAt", &NotificationChannelDto::updatedAt},
    {"scheduleBuilderType", &NotificationChannelDto::scheduleBuilderType},
    {"scheduleBuilderContent", &NotificationChannelDto::scheduleBuilderContent},
    {"schedule", &NotificationChannelDto::schedule}, {"scheduleId", &NotificationChannelDto::scheduleId},
    {"typeString", &NotificationChannelDto::typeString}, {"type", &NotificationChannelDto::type},
    {"enabled", &NotificationChannelDto::enabled}, {"strategy", &NotificationChannelDto::strategy},
    {"preferedLanguage", &NotificationChannelDto::preferedLanguage},
    {"enableFallNotification", &NotificationChannelDto::enableFallNotification},
    {"enableBedExitNotification", &NotificationChannelDto::enableBedExitNotification},
    {"enableLongTermExitNotification", &NotificationChannelDto::enableLongTermExitNotification},
    {"enableNoBedReturnNotification", &NotificationChannelDto::enableNoBedReturnNotification},
    {"enableSensorConnectionUpNotification", &NotificationChannelDto::enableSensorConnectionUpNotification},
    {"enableSensorConnectionDownNotification", &NotificationChannelDto::enableSensorConnectionDownNotification},
    {"enableSensorReorientationNotification", &NotificationChannelDto::enableSensorReorientationNotification},
    {"enableSensorDefectNotification", &NotificationChannelDto::enableSensorDefectNotification},
    {"__mongoMigrationId", &NotificationChannelDto::mongoMigrationId},
    {"jsonChannelDescription", &NotificationChannelDto::jsonChannelDescription, ulvi::wire::secret},
    {"roomsetScopes", &NotificationChannelDto::roomsetScopes})

ULVI_WIRE_REGISTER(ULVIResponseIEnumerableNotificationChannelDto)
ULVI_WIRE_REGISTER(ULVIResponseNotificationChannelDto)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::vector<ulvicore::NotificationChannelDto>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::NotificationChannelDto>>;
