#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using SyncCmdBody = RoomRoomOIDSyncCmdPost$RequestBody;
using SyncCmdAnswer = RoomRoomOIDSyncCmdPost$Response;
using SyncCmdData = RoomRoomOIDSyncCmdPost$Response$Data;
using BedExitOnBody = RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody;

ULVI_WIRE_FIELDS(RoomRoomOIDSyncCmdPost$RequestBody, {"source", &SyncCmdBody::source},
                 {"cmdLine", &SyncCmdBody::cmdLine})

ULVI_WIRE_FIELDS(RoomRoomOIDSyncCmdPost$Response$Data, {"date", &SyncCmdData::date}, {"author", &SyncCmdData::author},
                 {"status", &SyncCmdData::status}, {"command", &SyncCmdData::command}, {"result", &SyncCmdData::result},
                 {"enddate", &SyncCmdData::enddate}, {"stdout", &SyncCmdData::stdout}, {"stderr", &SyncCmdData::stderr})

ULVI_WIRE_FIELDS(RoomRoomOIDSyncCmdPost$Response, {"status", &SyncCmdAnswer::status}, {"data", &SyncCmdAnswer::data})

ULVI_WIRE_FIELDS(RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody,
                 {"bedExitDetectionType", &BedExitOnBody::bedExitDetectionType})

ULVI_WIRE_FIELDS(BedExitTimeRange, {"startHourLocalTime", &BedExitTimeRange::startHourLocalTime},
                 {"startMinuteLocalTime", &BedExitTimeRange::startMinuteLocalTime},
                 {"endHourLocalTime", &BedExitTimeRange::endHourLocalTime},
                 {"endMinuteLocalTime", &BedExitTimeRange::endMinuteLocalTime})

ULVI_WIRE_FIELDS(PostScheduleRequest, {"bedExitTimeRanges", &PostScheduleRequest::bedExitTimeRanges})

ULVI_WIRE_FIELDS(AskPreviewEvaluationData)

ULVI_WIRE_FIELDS(PreviewData, {"image", &PreviewData::image}, {"date", &PreviewData::date})

SyncCmdBody SyncCmdBody::wifiNetworkListing() {
  return {.source = "sotra_app",
          .cmdLine = "nmcli -t -f IN-USE,BSSID,SSID,MODE,CHAN,RATE,SIGNAL,BARS,SECURITY device wifi list"};
}

std::optional<SyncCommandOutcome> SyncCmdAnswer::outcome() const {
  if (!data) return std::nullopt;
  return SyncCommandOutcome{.exitCode = data->status.value_or(0),
                            .output = data->stdout.value_or(std::string()),
                            .errorOutput = data->stderr.value_or(std::string())};
}

}  // namespace openapi
