#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/take_charge.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::ulvi_api {

using RoomOps = UlvicoreRoomOperations;

RoomOps::RoomCall<ulvicore::ULVIResponseRoomset> RoomOps::roomsetPut(ulvicore::PutRoomsetCreateRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseRoomset>>("PUT", "/roomset", {}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseRoomset> RoomOps::roomsetPost(ulvicore::PutRoomsetCreateRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseRoomset>>("POST", "/roomset", {}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomsetRoomsetOIDDelete(std::string roomsetOID) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>("DELETE", "/roomset/{roomsetOID}",
                                                                                {{"roomsetOID", roomsetOID}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseRoom> RoomOps::roomPost(ulvicore::PostRoomUpdateRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseRoom>>("POST", "/room", {}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnabledOnPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enabled-on", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnabledOffPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enabled-off", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-bed-exit-detection-on", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-bed-exit-detection-off", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableLongTermMissingDetectionOnPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-long-term-missing-detection-on", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean>
RoomOps::roomRoomOidSensorSettingsEnableLongTermMissingDetectionOffPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-long-term-missing-detection-off", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableNoBedReturnDetectionOnPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-no-bed-return-detection-on", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableNoBedReturnDetectionOffPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-no-bed-return-detection-off", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableFollowUpOnPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-follow-up-on", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsEnableFollowUpOffPost(
    std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/enable-follow-up-off", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsBedExitTimeRangesPost(
    std::string roomOid, ulvicore::PostScheduleRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/bed-exit-time-ranges", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
    std::string roomOid, ulvicore::PostTimeRangesAndThresholdRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/long-term-missing-time-ranges", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSensorSettingsNoBedReturnTimeRangesPost(
    std::string roomOid, ulvicore::PostTimeRangesAndThresholdRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/sensor/settings/no-bed-return-time-ranges", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidSnoozeAlertPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>("POST", "/room/{roomOid}/snooze-alert",
                                                                                {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidUnsnoozeAlertPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
      "POST", "/room/{roomOid}/unsnooze-alert", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseTakeChargeResponse> RoomOps::roomRoomOidTakeInChargePost(
    std::string roomOid, ulvicore::PostTakeChargeRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseTakeChargeResponse>>(
      "POST", "/room/{roomOid}/take-in-charge", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<std::string> RoomOps::roomRoomOidTakeInChargePostStatus(std::string roomOid,
                                                                          ulvicore::PostTakeChargeRequest body) {
  return restClient().call<rest::answer::Text>("POST", "/room/{roomOid}/take-in-charge", {{"roomOid", roomOid}}, {},
                                               body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseIImageReponse> RoomOps::roomRoomOidSyncPreviewPost(
    std::string roomOid, ulvicore::AskPreviewEvaluationData body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseIImageReponse>>(
      "POST", "/room/{roomOid}/sync-preview", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseBoolean> RoomOps::roomRoomOidCalibratePost(
    std::string roomOid, ulvicore::PostCalibrationRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>("POST", "/room/{roomOid}/calibrate",
                                                                                {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponsePostKioskBashResultRequest> RoomOps::roomRoomOidBcmdPost(
    std::string roomOid, ulvicore::BashCommandArguments body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponsePostKioskBashResultRequest>>(
      "POST", "/room/{roomOid}/bcmd", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseWifiScanResult> RoomOps::roomRoomOidWifiScanPost(std::string roomOid) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseWifiScanResult>>(
      "POST", "/room/{roomOid}/wifi-scan", {{"roomOid", roomOid}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseWifiConnectionActionResult> RoomOps::roomRoomOidWifiUpPost(
    std::string roomOid, ulvicore::WifiConnectionActionRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseWifiConnectionActionResult>>(
      "POST", "/room/{roomOid}/wifi-up", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseWifiConnectionActionResult> RoomOps::roomRoomOidWifiDeletePost(
    std::string roomOid, ulvicore::WifiConnectionActionRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseWifiConnectionActionResult>>(
      "POST", "/room/{roomOid}/wifi-delete", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseWifiHistoryResult> RoomOps::roomRoomOidWifiHistoryPost(
    std::string roomOid, ulvicore::WifiHistoryRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseWifiHistoryResult>>(
      "POST", "/room/{roomOid}/wifi-history", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseHealthHistoryResult> RoomOps::roomRoomOidHealthHistoryPost(
    std::string roomOid, ulvicore::HealthHistoryRequest body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseHealthHistoryResult>>(
      "POST", "/room/{roomOid}/health-history", {{"roomOid", roomOid}}, {}, body);
}

RoomOps::RoomCall<ulvicore::ULVIResponseEntityListResponseAdminRoomDto> RoomOps::adminEntitiesEnrichedRoomsGet(
    std::optional<std::string> organizationLabel) {
  // Of the endpoint's keys only these two are ever given; organizationLabel comes where the server's key
  // order puts it (after searchQuery), take last.
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseEntityListResponseAdminRoomDto>>(
      "GET", "/admin/entities/enriched/rooms", {}, {{"organizationLabel", organizationLabel}, {"take", 500}});
}

RoomOps::RoomCall<ulvicore::ULVIResponseAdminRoomDto> RoomOps::adminEntitiesEnrichedRoomsRoomIdPut(
    std::string roomId, ulvicore::AdminRoomUpdateDto body) {
  return restClient().call<rest::answer::Record<ulvicore::ULVIResponseAdminRoomDto>>(
      "PUT", "/admin/entities/enriched/rooms/{roomId}", {{"roomId", roomId}}, {}, body);
}

}  // namespace ulvi::ulvi_api
