#pragma once

// The sensor side of a core room: the link between the room and its sensor, the detection settings with
// their continuous-recording settings, and the sensor's last error. A detection change is made bottom up:
// settings.copyWith, then sensor.copyWith with those settings, then room.copyWith with that sensor.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// "enableRGB" and "lastUdate" (no p) are spelt so on both sides.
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

// Fall detection has no duration threshold; long-term missing, no bed return and wandering have one each. The
// schedules are rarely set and some 170 bytes each inline, so they are held behind a pointer.
struct RoomSensorSettings {
  std::optional<bool> enableFallDetection{};
  SharedRecord<ScheduleDefinition> fallScheduleDefinition{};
  std::optional<bool> enableBedExitDetection{};
  SharedRecord<ScheduleDefinition> bedExitScheduleDefinition{};
  std::optional<bool> enableLongTermMissingDetection{};
  SharedRecord<ScheduleDefinition> longTermMissingScheduleDefinition{};
  std::optional<std::int64_t> longTermMissingDurationThreshold{};
  std::optional<bool> enableNoBedReturnDetection{};
  SharedRecord<ScheduleDefinition> noBedReturnScheduleDefinition{};
  std::optional<std::int64_t> noBedReturnDurationThreshold{};
  std::optional<bool> enableWanderingDetection{};
  SharedRecord<ScheduleDefinition> wanderingScheduleDefinition{};
  std::optional<std::int64_t> wanderingDurationThreshold{};
  std::optional<bool> enableFollowUp{};
  std::optional<std::string> environmentType{};
  std::optional<bool> horizontalFlip{};
  std::optional<RoomContinuousRecording> continuousRecording{};
  std::optional<std::string> mobile4GMode{};
  std::optional<std::string> mobile4GAPN{};

  // What a local detection change may set; an unset member keeps the current value, so nothing is cleared.
  struct Changes {
    std::optional<ScheduleDefinition> bedExitScheduleDefinition{};
    std::optional<bool> enableBedExitDetection{};
    std::optional<bool> enableFallDetection{};
    std::optional<bool> enableFollowUp{};
    std::optional<bool> enableLongTermMissingDetection{};
    std::optional<bool> enableNoBedReturnDetection{};
    std::optional<bool> enableWanderingDetection{};
    std::optional<std::int64_t> longTermMissingDurationThreshold{};
    std::optional<ScheduleDefinition> longTermMissingScheduleDefinition{};
    std::optional<std::int64_t> noBedReturnDurationThreshold{};
    std::optional<ScheduleDefinition> noBedReturnScheduleDefinition{};
  };
  RoomSensorSettings copyWith(Changes changes) const;
  ULVI_WIRE_RECORD(RoomSensorSettings)
};

// The link between a room and its sensor. isOnline is the server's indicator, interpreted by the domain.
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

}  // namespace ulvicore
