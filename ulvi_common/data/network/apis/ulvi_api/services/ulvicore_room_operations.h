#pragma once

// The core-server roomsets, rooms and sensors operations.
//
// How an operation is written here (one per endpoint; this file belongs to this group alone):
//
// Header: one virtual member (virtual, so that tests of callers can override it), taking its path
// parameters, the variable query parameters and the body record by value, in the order of the table:
//
//   virtual base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> userPrTokenGet(std::string token);
//   virtual base::async::Task<rest::Response<base::json::Json>> adminReportOrganizationsGet();
//
// The header only declares the records of the signatures (add new ones to
// records/ulvicore/ulvicore_records_fwd.h); callers and the source include the record headers they
// use. Source (include "ulvi_common/data/network/rest/operation.h"): one return of
// restClient().call<Kind>(method, path template, path arguments, query entries, body). The kind is
// rest::answer::Record<T>, ListOf<T>, RawJson, Text, DateTime or None; query values may be texts, booleans,
// integers, dates, optionals (absent: left out), lists (key repeated) and QueryValue::Map (dotted keys).
//
//   base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>> UlvicoreRoomOperations::userPrTokenGet(std::string
//   token) {
//     return restClient().call<rest::answer::Record<ulvicore::ULVIResponseBoolean>>(
//         "GET", "/user/pr/{token}", {{"token", token}});
//   }
//   ... call<rest::answer::RawJson>("GET", "/admin/report/organizations", {}, {{"includeOpenapi", false}});
//   ... call<rest::answer::Record<R>>("POST", "/user", {}, {}, request);   // a record body
//   ... call<rest::answer::ListOf<T>>("GET", "/x", {}, {{"query", query}, {"limit", 20}});
//
// Do not make an operation a coroutine of its own (no co_await inside it): return the call's task, so
// that no argument lives in a braced temporary across a suspension. The CacheBusterInterceptor adds "_t"
// to GET requests of "/version" and "/config.json" paths; operations never add it.
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_records_fwd.h"
#include "ulvi_common/data/network/rest/response.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::ulvi_api {

class UlvicoreRoomOperations {
 public:
  virtual ~UlvicoreRoomOperations() = default;

  // What every operation of this group completes with (a name of its own: the service has other groups).
  template <class T>
  using RoomCall = base::async::Task<rest::Response<T>>;

  // Roomsets and rooms. A PUT on /roomset creates, a POST on it updates.
  virtual RoomCall<ulvicore::ULVIResponseRoomset> roomsetPut(ulvicore::PutRoomsetCreateRequest body);
  virtual RoomCall<ulvicore::ULVIResponseRoomset> roomsetPost(ulvicore::PutRoomsetCreateRequest body);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomsetRoomsetOIDDelete(std::string roomsetOID);
  virtual RoomCall<ulvicore::ULVIResponseRoom> roomPost(ulvicore::PostRoomUpdateRequest body);

  // Detection switches of a room's sensor: POSTs without body (and so without content type).
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnabledOnPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnabledOffPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableLongTermMissingDetectionOnPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableLongTermMissingDetectionOffPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableNoBedReturnDetectionOnPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableNoBedReturnDetectionOffPost(
      std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableFollowUpOnPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsEnableFollowUpOffPost(std::string roomOid);

  // Detection schedules: bed exit has its own body; long-term missing and no bed return share one.
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsBedExitTimeRangesPost(
      std::string roomOid, ulvicore::PostScheduleRequest body);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsLongTermMissingTimeRangesPost(
      std::string roomOid, ulvicore::PostTimeRangesAndThresholdRequest body);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSensorSettingsNoBedReturnTimeRangesPost(
      std::string roomOid, ulvicore::PostTimeRangesAndThresholdRequest body);

  // Alerts of a room.
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidSnoozeAlertPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidUnsnoozeAlertPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseTakeChargeResponse> roomRoomOidTakeInChargePost(
      std::string roomOid, ulvicore::PostTakeChargeRequest body);
  // The same request with the answer kept as text, nothing decoded: a 2xx answer is an accepted
  // take-in-charge whatever its payload (even one that is not JSON), and a refusal's text still carries
  // its error code.
  virtual RoomCall<std::string> roomRoomOidTakeInChargePostStatus(std::string roomOid,
                                                                  ulvicore::PostTakeChargeRequest body);

  // Actions on a room's sensor.
  virtual RoomCall<ulvicore::ULVIResponseIImageReponse> roomRoomOidSyncPreviewPost(
      std::string roomOid, ulvicore::AskPreviewEvaluationData body);
  virtual RoomCall<ulvicore::ULVIResponseBoolean> roomRoomOidCalibratePost(std::string roomOid,
                                                                           ulvicore::PostCalibrationRequest body);
  virtual RoomCall<ulvicore::ULVIResponsePostKioskBashResultRequest> roomRoomOidBcmdPost(
      std::string roomOid, ulvicore::BashCommandArguments body);
  virtual RoomCall<ulvicore::ULVIResponseWifiScanResult> roomRoomOidWifiScanPost(std::string roomOid);
  virtual RoomCall<ulvicore::ULVIResponseWifiConnectionActionResult> roomRoomOidWifiUpPost(
      std::string roomOid, ulvicore::WifiConnectionActionRequest body);
  virtual RoomCall<ulvicore::ULVIResponseWifiConnectionActionResult> roomRoomOidWifiDeletePost(
      std::string roomOid, ulvicore::WifiConnectionActionRequest body);
  virtual RoomCall<ulvicore::ULVIResponseWifiHistoryResult> roomRoomOidWifiHistoryPost(
      std::string roomOid, ulvicore::WifiHistoryRequest body);
  virtual RoomCall<ulvicore::ULVIResponseHealthHistoryResult> roomRoomOidHealthHistoryPost(
      std::string roomOid, ulvicore::HealthHistoryRequest body);

  // The maker's enriched rooms. The list sends organizationLabel (left out when absent) and take=500, never
  // skip: at most 500 rooms of an organization. The server's other keys of this endpoint (filters, sorting,
  // paging) are given by no caller, so they are not parameters.
  virtual RoomCall<ulvicore::ULVIResponseEntityListResponseAdminRoomDto> adminEntitiesEnrichedRoomsGet(
      std::optional<std::string> organizationLabel);
  virtual RoomCall<ulvicore::ULVIResponseAdminRoomDto> adminEntitiesEnrichedRoomsRoomIdPut(
      std::string roomId, ulvicore::AdminRoomUpdateDto body);

 protected:
  // The client of the service this group is part of.
  virtual rest::RestClient& restClient() const = 0;
};

}  // namespace ulvi::ulvi_api
