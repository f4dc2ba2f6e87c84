#pragma once

// The core-server users, authentication, invitations, passwords, kiosk, event-stream URLs, version, organizations and
// the maker's administration operations.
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
//   base::async::Task<rest::Response<ulvicore::ULVIResponseBoolean>>
//   UlvicoreAccountOperations::userPrTokenGet(std::string token) {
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

class UlvicoreAccountOperations {
 public:
  virtual ~UlvicoreAccountOperations() = default;

  template <class T>
  using Call = base::async::Task<rest::Response<T>>;

  // Users, authentication, passwords and preferences.
  virtual Call<ulvicore::ULVIResponseWhoAmIResponse> userWhoamiGet();
  virtual Call<ulvicore::ULVIResponseIEnumerableUser> userGet();
  virtual Call<ulvicore::ULVIResponseUser> userPost(ulvicore::UserUpdateRequest body);
  virtual Call<ulvicore::ULVIResponseBoolean> userUserOidDelete(std::string userOid);
  virtual Call<ulvicore::ULVIResponseUserAuthenticateAnswer> userAuthenticatePost(
      ulvicore::UserAuthenticateRequest body);
  virtual Call<ulvicore::ULVIResponseUserAuthenticateAnswer> userImpersonatePost(ulvicore::UserImpersonateRequest body);
  virtual Call<ulvicore::ULVIResponseBoolean> userPasswordPost(ulvicore::UpdatePasswordRequest body);
  virtual Call<ulvicore::ULVIResponseBoolean> userRsetPost(ulvicore::CreateResetPasswordRequest body);
  virtual Call<ulvicore::ULVIResponseBoolean> userPrTokenGet(std::string token);
  virtual Call<ulvicore::ULVIResponseBoolean> userPrTokenPost(std::string token,
                                                              ulvicore::ProcessResetPasswordRequestRequest body);
  virtual Call<ulvicore::ULVIResponseUserNotificationPreference> userNotificationPreferencesOrganizationLabelGet(
      std::string organizationLabel);
  virtual Call<ulvicore::ULVIResponseUserNotificationPreference> userNotificationPreferencesOrganizationLabelPut(
      std::string organizationLabel, ulvicore::UpdateNotificationPreferencesRequest body);

  // Invitations.
  virtual Call<ulvicore::ULVIResponseGetInvitationsAnwser> userInvitationGet(
      std::optional<std::string> organizationLabel);
  virtual Call<ulvicore::ULVIResponseCreateInvitationAnswer> userInvitationPut(ulvicore::CreateInvitationRequest body);
  virtual Call<ulvicore::ULVIResponseInvitationInfo> userInvitationTokenGet(std::string token);
  virtual Call<ulvicore::ULVIResponseBoolean> userInvitationTokenPost(std::string token,
                                                                      ulvicore::ProcessInvitationRequest body);

  // Kiosk, event-stream URLs and version.
  virtual Call<ulvicore::ULVIResponseString> kioskDiscoverPut(ulvicore::KioskDiscoverRequest body);
  virtual Call<ulvicore::GetSSEUrlAnswer> kioskSseurlGet();
  virtual Call<ulvicore::ULVIResponseBoolean> kioskEvPost(ulvicore::PostKioskEventRequest body);
  virtual Call<ulvicore::GetSSEUrlAnswer> shortPollingSpsseurlPost(ulvicore::GetSSEUrlRequest body);
  // Always asks for the staging environment, whatever the edition.
  virtual Call<ulvicore::ULVIResponseVersionInfo> versionGet(std::optional<std::string> platform);

  // Organizations and the maker's administration.
  virtual Call<ulvicore::ULVIResponseIEnumerableOrganization> organizationGet();
  // The same answer's text, for a reader that reads it record by record.
  virtual Call<std::string> organizationGetText();
  virtual Call<ulvicore::ULVIResponseIEnumerableOrganizationName> organizationListGet();
  // The parsed JSON, undecoded.
  virtual Call<base::json::Json> adminReportOrganizationsGet();
  // Sorted by user name, the first 200 only (no paging is sent).
  virtual Call<ulvicore::ULVIResponseEntityListResponseAdminUserDto> adminEntitiesUsersGet(
      std::optional<std::string> organizationLabel);
  virtual Call<ulvicore::ULVIResponseAdminOrganizationDto> adminEntitiesEnrichedOrganizationsOrganizationIdGet(
      std::string organizationId);
  virtual Call<ulvicore::ULVIResponseAdminOrganizationDto> adminEntitiesEnrichedOrganizationsOrganizationIdPut(
      std::string organizationId, ulvicore::AdminOrganizationUpdateDto body);
  // `ids`: the partner identifiers joined with ",".
  virtual Call<std::vector<ulvicore::OdooPartnerSummary>> adminOdooPartnersGet(std::optional<std::string> ids);
  // At most 20 partners.
  virtual Call<std::vector<ulvicore::OdooPartnerSummary>> adminOdooPartnersSearchGet(std::optional<std::string> query);

 protected:
  // The client of the service this group is part of.
  virtual rest::RestClient& restClient() const = 0;
};

}  // namespace ulvi::ulvi_api
