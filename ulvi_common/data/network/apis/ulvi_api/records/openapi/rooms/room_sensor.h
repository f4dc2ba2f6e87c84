#pragma once

// The sensor side of an open API room: the link between the room and its sensor ("sensor" of the room),
// its last error, and the detection settings with their bed-exit time ranges and continuous-recording
// settings. A detection change of a held room is copied bottom up: settings, then link, then room
// (Room::copyWithSensorSettings does the three steps).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// "enableRGB" and "lastUdate" (no p) are spelt so by the server.
struct RoomContinuousRecording {
  std::optional<bool> enableRGB{};
  std::optional<std::string> captureKey{};
  std::optional<bool> onMovementTrigger{};
  std::optional<std::int64_t> maximumDuration{};
  std::optional<DateTime> lastUdate{};
  ULVI_WIRE_RECORD(RoomContinuousRecording)
};

struct RoomSensorError {
  std::optional<DateTime> createdAt{};
  std::optional<std::int64_t> code{};
  std::optional<std::string> message{};
  ULVI_WIRE_RECORD(RoomSensorError)
};

// One daily range of bed-exit detection in the room's local time; 22:00 to 06:30 is (22, 0, 6, 30). All
// four numbers are required and read from any JSON number without a range test: the server evaluates the
// ranges. Answers of the fleet short polling and roomset messages are repaired before they are read
// (PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair), so a missing number there reads as 0.
struct RoomSensorSettings$BedExitTimeRanges$Item {
  std::int64_t startHourLocalTime{};
  std::int64_t startMinuteLocalTime{};
  std::int64_t endHourLocalTime{};
  std::int64_t endMinuteLocalTime{};
  ULVI_WIRE_RECORD(RoomSensorSettings$BedExitTimeRanges$Item)
};

// "enabled" is the fall-detection switch. bedExitTimeRanges stays unset when the server sends none and is
// then not written back; an empty list is kept and written as [].
struct RoomSensorSettings {
  using TimeRangeItem = RoomSensorSettings$BedExitTimeRanges$Item;

  std::optional<bool> enabled{};
  std::optional<bool> enableBedExitDetection{};
  std::optional<std::int64_t> enableBedExitDetectionType{};
  std::optional<bool> enableFollowUp{};
  std::optional<std::vector<TimeRangeItem>> bedExitTimeRanges{};
  std::optional<std::string> environmentType{};
  std::optional<RoomContinuousRecording> continuousRecording{};
  std::optional<bool> horizontalMirror{};
  std::optional<std::string> mobile4GMode{};
  std::optional<std::string> mobile4GAPN{};

  // What a local detection change may set; an unset member keeps the current value, so nothing is cleared.
  struct Changes {
    std::optional<std::vector<TimeRangeItem>> bedExitTimeRanges{};
    std::optional<bool> enableBedExitDetection{};
    std::optional<bool> enableFollowUp{};
    std::optional<bool> enabled{};
  };
  RoomSensorSettings copyWith(Changes changes) const;
  ULVI_WIRE_RECORD(RoomSensorSettings)
};

// The link between a room and its sensor. isOnline is the server's code: -1 or absent is offline.
struct RoomSensor {
  std::optional<bool> status{};
  std::optional<std::string> userOID{};
  std::optional<RoomSensorSettings> settings{};
  std::optional<std::string> recordingCaptureOID{};
  std::optional<DateTime> lastPolledAt{};
  std::optional<std::int64_t> isOnline{};
  std::optional<DateTime> isOnlineLastChangeAt{};
  std::optional<RoomSensorError> lastError{};

  struct Changes {
    std::optional<RoomSensorSettings> settings{};
  };
  RoomSensor copyWith(Changes changes) const;
  ULVI_WIRE_RECORD(RoomSensor)
};

}  // namespace openapi
