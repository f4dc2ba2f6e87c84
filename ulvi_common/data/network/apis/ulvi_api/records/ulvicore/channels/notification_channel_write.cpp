#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::keepAbsent;
using ulvi::wire::secret;

// The optional lists stay absent when read too, so that a body reads back as the body that was built.
ULVI_WIRE_FIELDS(RoomsetScopeRequest, {"roomsetId", &RoomsetScopeRequest::roomsetId},
                 {"mode", &RoomsetScopeRequest::mode}, {"roomIds", &RoomsetScopeRequest::roomIds, keepAbsent})

ULVI_WIRE_FIELDS(
    NotificationChannelModel, {"Id", &NotificationChannelModel::id}, {"Label", &NotificationChannelModel::label},
    {"RoomsetScopes", &NotificationChannelModel::roomsetScopes, keepAbsent},
    {"ChannelNotificationType", &NotificationChannelModel::channelNotificationType},
    {"ChannelNotification", &NotificationChannelModel::channelNotification, secret},
    {"schedule", &NotificationChannelModel::schedule},
    {"EnableFallNotification", &NotificationChannelModel::enableFallNotification},
    {"EnableBedExitNotification", &NotificationChannelModel::enableBedExitNotification},
    {"EnableLongTermExitNotification", &NotificationChannelModel::enableLongTermExitNotification},
    {"EnableNoBedReturnNotification", &NotificationChannelModel::enableNoBedReturnNotification},
    {"EnableSensorConnectionUpNotification", &NotificationChannelModel::enableSensorConnectionUpNotification},
    {"EnableSensorConnectionDownNotification", &NotificationChannelModel::enableSensorConnectionDownNotification},
    {"EnableSensorReorientationNotification", &NotificationChannelModel::enableSensorReorientationNotification},
    {"EnableSensorDefectNotification", &NotificationChannelModel::enableSensorDefectNotification},
    {"Enabled", &NotificationChannelModel::enabled},
    {"OrganizationLabel", &NotificationChannelModel::organizationLabel},
    {"scheduleBuilderType", &NotificationChannelModel::scheduleBuilderType},
    {"scheduleBuilderContent", &NotificationChannelModel::scheduleBuilderContent})

ULVI_WIRE_FIELDS(NotificationChannelCreateRequest, {"Label", &NotificationChannelCreateRequest::label},
                 {"RoomsetScopes", &NotificationChannelCreateRequest::roomsetScopes, keepAbsent},
                 {"ChannelNotificationType", &NotificationChannelCreateRequest::channelNotificationType},
                 {"ChannelNotification", &NotificationChannelCreateRequest::channelNotification, secret},
                 {"schedule", &NotificationChannelCreateRequest::schedule},
                 {"EnableFallNotification", &NotificationChannelCreateRequest::enableFallNotification},
                 {"EnableBedExitNotification", &NotificationChannelCreateRequest::enableBedExitNotification},
                 {"EnableLongTermExitNotification", &NotificationChannelCreateRequest::enableLongTermExitNotification},
                 {"EnableNoBedReturnNotification", &NotificationChannelCreateRequest::enableNoBedReturnNotification},
                 {"EnableSensorConnectionUpNotification",
                  &NotificationChannelCreateRequest::enableSensorConnectionUpNotification},
                 {"EnableSensorConnectionDownNotification",
                  &NotificationChannelCreateRequest::enableSensorConnectionDownNotification},
                 {"EnableSensorReorientationNotification",
                  &NotificationChannelCreateRequest::enableSensorReorientationNotification},
                 {"EnableSensorDefectNotification", &NotificationChannelCreateRequest::enableSensorDefectNotification},
                 {"Enabled", &NotificationChannelCreateRequest::enabled},
                 {"OrganizationLabel", &NotificationChannelCreateRequest::organizationLabel},
                 {"scheduleBuilderType", &NotificationChannelCreateRequest::scheduleBuilderType},
                 {"scheduleBuilderContent", &NotificationChannelCreateRequest::scheduleBuilderContent})

}  // namespace ulvicore
