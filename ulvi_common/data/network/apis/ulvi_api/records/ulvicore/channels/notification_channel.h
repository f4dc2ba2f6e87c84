#pragma once

// Notification channels as the core server reports them: the channel with its alert switches, schedule and
// care-unit scopes, the channel-type enum, and the answers of the channel list and of a channel save.
// The domain's channel record keeps the written form of a channel, so the writer's keys are a contract.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

enum class ChannelNotificationTypes {
  swaggerGeneratedUnknown,
  twiliocall,        // "TwilioCall"
  twiliosms,         // "TwilioSMS"
  webhook,           // "WebHook"
  mail,              // "Mail"
  iqmessenger,       // "IQMessenger"
  microsoftteams,    // "MicrosoftTeams"
  alertscript,       // "AlertScript"
  onesignalmobile,   // "OneSignalMobile"
  pushnotification,  // "PushNotification"
  unknown,           // "Unknown": a kind the server itself does not know
};
ULVI_WIRE_ENUM(ChannelNotificationTypes, channelNotificationTypes)

// What a channel covers of one care unit. `mode` is "AllRooms" or "SpecificRooms".
struct RoomsetScopeDto {
  std::optional<std::string> roomsetId{};
  std::optional<std::string> mode{};
  std::vector<std::string> roomIds{};
  ULVI_WIRE_RECORD(RoomsetScopeDto)
};

// Keys are camelCase but for "__mongoMigrationId"; "preferedLanguage" has one r. jsonChannelDescription is
// the type's settings as JSON text (a webhook's may carry a password or bearer token), so the text form
// masks it.
struct NotificationChannelDto {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<std::string> organizationLabel{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> scheduleBuilderType{};
  std::optional<std::string> scheduleBuilderContent{};
  std::vector<bool> schedule{};
  std::optional<std::string> scheduleId{};
  std::optional<std::string> typeString{};
  std::optional<ChannelNotificationTypes> type{};
  std::optional<bool> enabled{};
  std::optional<std::string> strategy{};
  std::optional<std::string> preferedLanguage{};
  std::optional<bool> enableFallNotification{};
  std::optional<bool> enableBedExitNotification{};
  std::optional<bool> enableLongTermExitNotification{};
  std::optional<bool> enableNoBedReturnNotification{};
  std::optional<bool> enableSensorConnectionUpNotification{};
  std::optional<bool> enableSensorConnectionDownNotification{};
  std::optional<bool> enableSensorReorientationNotification{};
  std::optional<bool> enableSensorDefectNotification{};
  std::optional<std::string> mongoMigrationId{};  // "__mongoMigrationId"
  std::optional<std::string> jsonChannelDescription{};
  std::vector<RoomsetScopeDto> roomsetScopes{};
  ULVI_WIRE_RECORD(NotificationChannelDto)
};

// GET /org_notifications/{orgId}.
using ULVIResponseIEnumerableNotificationChannelDto = Envelope<std::vector<NotificationChannelDto>>;
// POST and PUT /notificationchannel.
using ULVIResponseNotificationChannelDto = Envelope<std::optional<NotificationChannelDto>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in notification_channel.cpp.
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::NotificationChannelDto>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::NotificationChannelDto>>;
