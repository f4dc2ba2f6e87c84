#include "ulvi_common/data/network/apis/ulvi_api/services/open_api_operations.h"

#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/post_kiosk_event_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/statistics.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/video_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/reports/report_notification_events_post_request_body.h"
#include "ulvi_common/data/network/rest/operation.h"
#include "ulvi_common/data/network/rest/query_value.h"
#include "ulvi_common/data/network/wire/wire_enum.h"

namespace ulvi::ulvi_api {

namespace {

using rest::answer::RawJson;
using rest::answer::Record;
using Json = base::json::Json;
template <class T>
using Op = base::async::Task<rest::Response<T>>;

// The environment's wire text; absent (or the unknown member, which has no wire value) is left out.
rest::QueryValue environmentQueryValue(const std::optional<openapi::VersionGetEnvironment>& environment) {
  if (!environment) return {};
  return rest::QueryValue::fromJson(ulvi::wire::enumToJson(*environment));
}

}  // namespace

// Users, authentication, passwords and invitations.

Op<Json> OpenApiOperations::userWhoamiGet() { return restClient().call<RawJson>("GET", "/user/whoami"); }

Op<Json> OpenApiOperations::userGet(std::optional<std::string> organizationLabel) {
  return restClient().call<RawJson>("GET", "/user", {}, {{"organizationLabel", organizationLabel}});
}

Op<openapi::ULVIResponseUser> OpenApiOperations::userPut(openapi::UserCreateRequest body) {
  return restClient().call<Record<openapi::ULVIResponseUser>>("PUT", "/user", {}, {}, body);
}

Op<Json> OpenApiOperations::userPost(openapi::UserUpdateRequest body) {
  return restClient().call<RawJson>("POST", "/user", {}, {}, body);
}

Op<Json> OpenApiOperations::userUserOidDelete(std::string userOid) {
  return restClient().call<RawJson>("DELETE", "/user/{userOid}", {{"userOid", userOid}});
}

Op<Json> OpenApiOperations::userAuthenticatePost(openapi::UserAuthenticateRequest body) {
  return restClient().call<RawJson>("POST", "/user/authenticate", {}, {}, body);
}

Op<Json> OpenApiOperations::userImpersonatePost(openapi::UserAuthenticateRequest body) {
  return restClient().call<RawJson>("POST", "/user/impersonate", {}, {}, body);
}

Op<Json> OpenApiOperations::userPasswordPost(openapi::UpdatePasswordRequest body) {
  return restClient().call<RawJson>("POST", "/user/password", {}, {}, body);
}

Op<Json> OpenApiOperations::userPrTokenGet(std::string token) {
  return restClient().call<RawJson>("GET", "/user/pr/{token}", {{"token", token}});
}

Op<Json> OpenApiOperations::userPrTokenPost(std::string token, openapi::ProcessResetPasswordRequestRequest body) {
  return restClient().call<RawJson>("POST", "/user/pr/{token}", {{"token", token}}, {}, body);
}

Op<Json> OpenApiOperations::userInvitationGet(std::optional<std::string> organizationLabel) {
  return restClient().call<RawJson>("GET", "/user/invitation", {}, {{"organizationLabel", organizationLabel}});
}

Op<Json> OpenApiOperations::userInvitationPut(openapi::CreateInvitationRequest body) {
  return restClient().call<RawJson>("PUT", "/user/invitation", {}, {}, body);
}

Op<Json> OpenApiOperations::userInvitationTokenGet(std::string token) {
  return restClient().call<RawJson>("GET", "/user/invitation/{token}", {{"token", token}});
}

Op<Json> OpenApiOperations::userInvitationTokenPost(std::string token, openapi::ProcessInvitationRequest body) {
  return restClient().call<RawJson>("POST", "/user/invitation/{token}", {{"token", token}}, {}, body);
}

// Kiosk, polling, event-stream URL and version.

Op<Json> OpenApiOperations::kioskEvPost(openapi::PostKioskEventRequest body) {
  return restClient().call<RawJson>("POST", "/kiosk/ev", {}, {}, body);
}

Op<Json> OpenApiOperations::shortPollingPost(openapi::ShortPollRequest body) {
  return restClient().call<RawJson>("POST", "/short-polling", {}, {}, body);
}

Op<openapi::GetSSEUrlAnswer> OpenApiOperations::shortPollingSpsseurlPost(openapi::GetSSEUrlRequest body) {
  return restClient().call<Record<openapi::GetSSEUrlAnswer>>("POST", "/short-polling/spsseurl", {}, {}, body);
}

Op<openapi::VersionInfo> OpenApiOperations::versionGet(std::optional<openapi::VersionGetEnvironment> environment) {
  return restClient().call<Record<openapi::VersionInfo>>("GET", "/version", {},
                                                         {{"environment", environmentQueryValue(environment)}});
}

// Reports.

Op<openapi::ReportNgGet$Response> OpenApiOperations::reportNgGet(std::optional<ulvi::wire::DateTime> since,
                                                                 std::optional<ulvi::wire::DateTime> to,
                                                                 std::optional<std::string> org) {
  return restClient().call<Record<openapi::ReportNgGet$Response>>(
      "GET", "/report/ng", {}, {{"perPage", 200}, {"page", 0}, {"since", since}, {"to", to}, {"org", org}});
}

Op<openapi::ULVIResponseStatisticsModel> OpenApiOperations::reportStatisticsGet(std::optional<std::string> org,
                                                                                std::optional<std::string> since,
                                                                                std::optional<std::string> to) {
  return restClient().call<Record<openapi::ULVIResponseStatisticsModel>>("GET", "/report/statistics", {},
                                                                         {{"org", org}, {"since", since}, {"to", to}});
}

Op<openapi::ReportOrganizationsWithStatsGet$Response> OpenApiOperations::reportOrganizationsWithStatsGet() {
  return restClient().call<Record<openapi::ReportOrganizationsWithStatsGet$Response>>(
      "GET", "/report/organizations-with-stats");
}

Op<Json> OpenApiOperations::reportNotificationEventsPost(openapi::ReportNotificationEventsPost$RequestBody body) {
  return restClient().call<RawJson>("POST", "/report/notification-events", {}, {}, body);
}

Op<openapi::VideoUrlNGWrappedResponse> OpenApiOperations::reportVideourlngCaptureOIDGet(std::string captureOID) {
  return restClient().call<Record<openapi::VideoUrlNGWrappedResponse>>("GET", "/report/videourlng/{captureOID}",
                                                                       {{"captureOID", captureOID}});
}

// Roomsets, rooms and sensors.

Op<Json> OpenApiOperations::roomsetPut(openapi::PutRoomsetCreateRequest body) {
  return restClient().call<RawJson>("PUT", "/roomset", {}, {}, body);
}

Op<Json> OpenApiOperations::roomsetPost(openapi::PutRoomsetCreateRequest body) {
  return restClient().call<RawJson>("POST", "/roomset", {}, {}, body);
}

Op<Json> OpenApiOperations::roomsetRoomsetOIDDelete(std::string roomsetOID) {
  return restClient().call<RawJson>("DELETE", "/roomset/{roomsetOID}", {{"roomsetOID", roomsetOID}});
}

Op<Json> OpenApiOperations::roomPost(openapi::PostRoomUpdateRequest body) {
  return restClient().call<RawJson>("POST", "/room", {}, {}, body);
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnabledOnPost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enabled-on", {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnabledOffPost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enabled-off", {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(
    std::string roomOid, openapi::RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody body) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enable-bed-exit-detection-on",
                                    {{"roomOid", roomOid}}, {}, body);
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enable-bed-exit-detection-off",
                                    {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnableFollowUpOnPost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enable-follow-up-on",
                                    {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsEnableFollowUpOffPost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/enable-follow-up-off",
                                    {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSensorSettingsBedExitTimeRangesPost(std::string roomOid,
                                                                           openapi::PostScheduleRequest body) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sensor/settings/bed-exit-time-ranges",
                                    {{"roomOid", roomOid}}, {}, body);
}

Op<Json> OpenApiOperations::roomRoomOidTakeInChargePost(std::string roomOid) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/take-in-charge", {{"roomOid", roomOid}});
}

Op<Json> OpenApiOperations::roomRoomOidSyncPreviewPost(std::string roomOid, openapi::AskPreviewEvaluationData body) {
  return restClient().call<RawJson>("POST", "/room/{roomOid}/sync-preview", {{"roomOid", roomOid}}, {}, body);
}

Op<openapi::RoomRoomOIDSyncCmdPost$Response> OpenApiOperations::roomRoomOIDSyncCmdPost(
    std::string roomOID, openapi::RoomRoomOIDSyncCmdPost$RequestBody body) {
  return restClient().call<Record<openapi::RoomRoomOIDSyncCmdPost$Response>>("POST", "/room/{roomOID}/sync-cmd",
                                                                             {{"roomOID", roomOID}}, {}, body);
}

}  // namespace ulvi::ulvi_api
