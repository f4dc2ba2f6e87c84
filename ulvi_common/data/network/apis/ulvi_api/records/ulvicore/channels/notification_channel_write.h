#pragma once

// The bodies that save a notification channel on the core server: NotificationChannelModel updates an
// existing channel (POST /notificationchannel), NotificationChannelCreateRequest creates one (PUT). Both are
// sent only. Their keys are PascalCase but for the schedule keys and those of a scope entry.
#include <cstddef>
#include <cstdint>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The real hours of a channel travel in scheduleBuilderContent; the hourly list is always 7 x 24 true.
inline constexpr std::size_t kChannelScheduleHours = 7 * 24;
inline std::vector<bool> allHoursChannelSchedule() { return std::vector<bool>(kChannelScheduleHours, true); }

// One care unit of a channel's scope: "AllRooms" (no roomIds) or "SpecificRooms" with the rooms listed.
// Every key is written only when present.
struct RoomsetScopeRequest {
  std::optional<std::string> roomsetId{};
  std::optional<std::string> mode{};
  std::optional<std::vector<std::string>> roomIds{};
  ULVI_WIRE_RECORD(RoomsetScopeRequest)
};

// Update body. `channelNotificationType` is the integer type code (see channel_type_code.h: take it from
// channelTypeCodeForSave, never a default, since 0 is a phone-call channel). `channelNotification` is the
// type's settings as JSON text and may hold webhook credentials, so the text form masks it.
struct NotificationChannelModel {
  std::optional<std::string> id{};                                  // "Id"
  std::string label{};                                              // "Label"
  std::optional<std::vector<RoomsetScopeRequest>> roomsetScopes{};  // "RoomsetScopes"
  std::int64_t channelNotificationType = 0;                         // "ChannelNotificationType"
  std::string channelNotification{};                                // "ChannelNotification"
  std::vector<bool> schedule = allHoursChannelSchedule();           // "schedule"
  bool enableFallNotification = false;                              // "EnableFallNotification"
  bool enableBedExitNotification = false;
  bool enableLongTermExitNotification = false;
  bool enableNoBedReturnNotification = false;
  bool enableSensorConnectionUpNotification = false;
  bool enableSensorConnectionDownNotification = false;
  bool enableSensorReorientationNotification = false;
  bool enableSensorDefectNotification = false;
  bool enabled = false;                                   // "Enabled"
  std::optional<std::string> organizationLabel{};         // "OrganizationLabel"
  std::string scheduleBuilderType{kScheduleBuilderType};  // or the stored one of another tool
  std::string scheduleBuilderContent{};
  ULVI_WIRE_RECORD(NotificationChannelModel)
};

// Creation body: no "Id"; scheduleBuilderType as the builder sets it (the stored one, or
// kScheduleBuilderType); an absent scheduleBuilderContent is left out.
struct NotificationChannelCreateRequest {
  std::string label{};
  std::optional<std::vector<RoomsetScopeRequest>> roomsetScopes{};
  std::int64_t channelNotificationType = 0;  // from channelTypeCodeForSave
  std::string channelNotification{};
  std::vector<bool> schedule = allHoursChannelSchedule();
  bool enableFallNotification = false;
  bool enableBedExitNotification = false;
  bool enableLongTermExitNotification = false;
  bool enableNoBedReturnNotification = false;
  bool enableSensorConnectionUpNotification = false;
  bool enableSensorConnectionDownNotification = false;
  bool enableSensorReorientationNotification = false;
  bool enableSensorDefectNotification = false;
  bool enabled = false;
  std::optional<std::string> organizationLabel{};
  std::string scheduleBuilderType{kScheduleBuilderType};
  std::optional<std::string> scheduleBuilderContent{};
  ULVI_WIRE_RECORD(NotificationChannelCreateRequest)
};

}  // namespace ulvicore
