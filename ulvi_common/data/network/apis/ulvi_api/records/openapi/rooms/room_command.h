#pragma once

// The records of the open API operations that act on one room's sensor (POST /room/{oid}/...): the shell
// command of /sync-cmd with its answer, the bed-exit switch-on body, the bed-exit schedule body, the
// preview request; and the preview image a room record holds. The bodies are sent only; their members
// are required (plain types) and always written.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// Body of /sync-cmd: a command line run on the room's sensor.
struct RoomRoomOIDSyncCmdPost$RequestBody {
  std::string source{};
  std::string cmdLine{};

  // The one command the program sends this way: the sensor's Wi-Fi network listing, in nmcli's terse form.
  static RoomRoomOIDSyncCmdPost$RequestBody wifiNetworkListing();
  ULVI_WIRE_RECORD(RoomRoomOIDSyncCmdPost$RequestBody)
};

struct RoomRoomOIDSyncCmdPost$Response$Data {
  std::optional<DateTime> date{};
  std::optional<std::string> author{};
  std::optional<std::int64_t> status{};  // the command's exit code
  std::optional<std::string> command{};
  std::optional<std::string> result{};
  std::optional<DateTime> enddate{};
  std::optional<std::string> stdout{};
  std::optional<std::string> stderr{};
  ULVI_WIRE_RECORD(RoomRoomOIDSyncCmdPost$Response$Data)
};

// What a command run gave: its exit code and its two outputs.
struct SyncCommandOutcome {
  std::int64_t exitCode = 0;
  std::string output;
  std::string errorOutput;
  friend bool operator==(const SyncCommandOutcome&, const SyncCommandOutcome&) = default;
};

// The answer of /sync-cmd.
struct RoomRoomOIDSyncCmdPost$Response {
  std::optional<std::int64_t> status{};
  std::optional<RoomRoomOIDSyncCmdPost$Response$Data> data{};

  // The command's outcome: exit code data.status (0 when absent), outputs data.stdout and data.stderr
  // (empty when absent). None when the answer has no data: nothing says the command ran, so the call failed.
  std::optional<SyncCommandOutcome> outcome() const;
  ULVI_WIRE_RECORD(RoomRoomOIDSyncCmdPost$Response)
};

// Body of /sensor/settings/enable-bed-exit-detection-on; the program always switches kind 1 on.
struct RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody {
  static constexpr std::int64_t kBedExitDetectionType = 1;
  std::int64_t bedExitDetectionType = kBedExitDetectionType;
  ULVI_WIRE_RECORD(RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody)
};

// One range of the bed-exit schedule body, in the room's local time (hours 0-23, minutes 0-59). Same keys
// as the time-range item of the room's sensor settings, but a record of its own.
struct BedExitTimeRange {
  std::int64_t startHourLocalTime{};
  std::int64_t startMinuteLocalTime{};
  std::int64_t endHourLocalTime{};
  std::int64_t endMinuteLocalTime{};
  ULVI_WIRE_RECORD(BedExitTimeRange)
};

// Body of /sensor/settings/bed-exit-time-ranges: one range per schedule entry, in the entries' order; an
// empty schedule is sent as [].
struct PostScheduleRequest {
  std::vector<BedExitTimeRange> bedExitTimeRanges{};
  ULVI_WIRE_RECORD(PostScheduleRequest)
};

// Body of /sync-preview: always {}.
struct AskPreviewEvaluationData {
  ULVI_WIRE_RECORD(AskPreviewEvaluationData)
};

// The last preview image of a room ("lastPreviewImage"); image is the data as the server sent it.
struct PreviewData {
  std::optional<std::string> image{};
  std::optional<DateTime> date{};
  ULVI_WIRE_RECORD(PreviewData)
};

}  // namespace openapi
