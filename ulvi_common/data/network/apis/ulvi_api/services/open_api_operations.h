#pragma once

// The open API server (every operation of Swagger) operations.
//
// How an operation is written here (one per endpoint; this file belongs to this group alone):
//
// Header: one virtual member (virtual, so that tests of callers can override it), taking its path
// parameters, the variable query parameters and the body record by value, in the order of the table:
//
//   virtual base::async::Task<rest::Response<base::json::Json>> userPrTokenGet(std::string token);
//   virtual base::async::Task<rest::Response<base::json::Json>> adminReportOrganizationsGet();
//
// The header only declares the records of the signatures (add new ones to
// records/openapi/openapi_records_fwd.h); callers and the source include the record headers they
// use. Source (include "ulvi_common/data/network/rest/operation.h"): one return of
// restClient().call<Kind>(method, path template, path arguments, query entries, body). The kind is
// rest::answer::Record<T>, ListOf<T>, RawJson, Text, DateTime or None; query values may be texts, booleans,
// integers, dates, optionals (absent: left out), lists (key repeated) and QueryValue::Map (dotted keys).
//
//   base::async::Task<rest::Response<base::json::Json>> OpenApiOperations::userPrTokenGet(std::string token) {
//     return restClient().call<rest::answer::RawJson>(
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
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/openapi_records_fwd.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::rest {
class RestClient;
}

namespace ulvi::ulvi_api {

// Raw JSON answers are the parsed value (objects as maps, arrays without their null elements), read by
// key by the callers; every answer with a status outside 200..299 has no body and the raw text as error.
class OpenApiOperations {
 public:
  using Json = base::json::Json;
  template <class T>
  using Op = base::async::Task<rest::Response<T>>;

  virtual ~OpenApiOperations() = default;

  // Users, authentication, passwords and invitations.

  // GET /user/whoami.
  virtual Op<Json> userWhoamiGet();
  // GET /user?organizationLabel=. The server's other filters (userOID, username, offset, limit) are never
  // sent by this program, so they are not arguments.
  virtual Op<Json> userGet(std::optional<std::string> organizationLabel);
  // PUT /user: creates a user (the open API keeps a notification channel as a user).
  virtual Op<openapi::ULVIResponseUser> userPut(openapi::UserCreateRequest body);
  // POST /user.
  virtual Op<Json> userPost(openapi::UserUpdateRequest body);
  // DELETE /user/{userOid}.
  virtual Op<Json> userUserOidDelete(std::string userOid);
  // POST /user/authenticate.
  virtual Op<Json> userAuthenticatePost(openapi::UserAuthenticateRequest body);
  // POST /user/impersonate.
  virtual Op<Json> userImpersonatePost(openapi::UserAuthenticateRequest body);
  // POST /user/password.
  virtual Op<Json> userPasswordPost(openapi::UpdatePasswordRequest body);
  // GET /user/pr/{token}: whether a password-reset token is valid.
  virtual Op<Json> userPrTokenGet(std::string token);
  // POST /user/pr/{token}: the new password for a reset token.
  virtual Op<Json> userPrTokenPost(std::string token, openapi::ProcessResetPasswordRequestRequest body);
  // GET /user/invitation?organizationLabel=.
  virtual Op<Json> userInvitationGet(std::optional<std::string> organizationLabel);
  // PUT /user/invitation.
  virtual Op<Json> userInvitationPut(openapi::CreateInvitationRequest body);
  // GET /user/invitation/{token}.
  virtual Op<Json> userInvitationTokenGet(std::string token);
  // POST /user/invitation/{token}.
  virtual Op<Json> userInvitationTokenPost(std::string token, openapi::ProcessInvitationRequest body);

  // Kiosk, polling, event-stream URL and version.

  // POST /kiosk/ev: any JSON value the server answers.
  virtual Op<Json> kioskEvPost(openapi::PostKioskEventRequest body);
  // POST /short-polling.
  virtual Op<Json> shortPollingPost(openapi::ShortPollRequest body);
  // POST /short-polling/spsseurl.
  virtual Op<openapi::GetSSEUrlAnswer> shortPollingSpsseurlPost(openapi::GetSSEUrlRequest body);
  // GET /version?environment= (the version check always passes staging); "_t" is added by the
  // CacheBusterInterceptor.
  virtual Op<openapi::VersionInfo> versionGet(std::optional<openapi::VersionGetEnvironment> environment);

  // Reports.

  // GET /report/ng?perPage=200&page=0&since=&to=&org=: the first page of at most 200 alerts; since and
  // to go out in UTC.
  virtual Op<openapi::ReportNgGet$Response> reportNgGet(std::optional<ulvi::wire::DateTime> since,
                                                        std::optional<ulvi::wire::DateTime> to,
                                                        std::optional<std::string> org);
  // GET /report/statistics?org=&since=&to=: the texts as the caller formatted them.
  virtual Op<openapi::ULVIResponseStatisticsModel> reportStatisticsGet(std::optional<std::string> org,
                                                                       std::optional<std::string> since,
                                                                       std::optional<std::string> to);
  // GET /report/organizations-with-stats.
  virtual Op<openapi::ReportOrganizationsWithStatsGet$Response> reportOrganizationsWithStatsGet();
  // POST /report/notification-events.
  virtual Op<Json> reportNotificationEventsPost(openapi::ReportNotificationEventsPost$RequestBody body);
  // GET /report/videourlng/{captureOID}.
  virtual Op<openapi::VideoUrlNGWrappedResponse> reportVideourlngCaptureOIDGet(std::string captureOID);

  // Roomsets, rooms and sensors.

  // PUT /roomset: creates a roomset.
  virtual Op<Json> roomsetPut(openapi::PutRoomsetCreateRequest body);
  // POST /roomset: updates a roomset.
  virtual Op<Json> roomsetPost(openapi::PutRoomsetCreateRequest body);
  // DELETE /roomset/{roomsetOID}.
  virtual Op<Json> roomsetRoomsetOIDDelete(std::string roomsetOID);
  // POST /room.
  virtual Op<Json> roomPost(openapi::PostRoomUpdateRequest body);
  // The detection switches: POSTs under /room/{roomOid}/sensor/settings/; only bed-exit-on has a body.
  virtual Op<Json> roomRoomOidSensorSettingsEnabledOnPost(std::string roomOid);
  virtual Op<Json> roomRoomOidSensorSettingsEnabledOffPost(std::string roomOid);
  virtual Op<Json> roomRoomOidSensorSettingsEnableBedExitDetectionOnPost(
      std::string roomOid, openapi::RoomRoomOidSensorSettingsEnableBedExitDetectionOnPost$RequestBody body);
  virtual Op<Json> roomRoomOidSensorSettingsEnableBedExitDetectionOffPost(std::string roomOid);
  virtual Op<Json> roomRoomOidSensorSettingsEnableFollowUpOnPost(std::string roomOid);
  virtual Op<Json> roomRoomOidSensorSettingsEnableFollowUpOffPost(std::string roomOid);
  // POST /room/{roomOid}/sensor/settings/bed-exit-time-ranges.
  virtual Op<Json> roomRoomOidSensorSettingsBedExitTimeRangesPost(std::string roomOid,
                                                                  openapi::PostScheduleRequest body);
  // POST /room/{roomOid}/take-in-charge, without a body (unlike the core server's).
  virtual Op<Json> roomRoomOidTakeInChargePost(std::string roomOid);
  // POST /room/{roomOid}/sync-preview.
  virtual Op<Json> roomRoomOidSyncPreviewPost(std::string roomOid, openapi::AskPreviewEvaluationData body);
  // POST /room/{roomOID}/sync-cmd: a shell command on the room's sensor.
  virtual Op<openapi::RoomRoomOIDSyncCmdPost$Response> roomRoomOIDSyncCmdPost(
      std::string roomOID, openapi::RoomRoomOIDSyncCmdPost$RequestBody body);

 protected:
  // The client of the service this group is part of.
  virtual rest::RestClient& restClient() const = 0;
};

}  // namespace ulvi::ulvi_api
