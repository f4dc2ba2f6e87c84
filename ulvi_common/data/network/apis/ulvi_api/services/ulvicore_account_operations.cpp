#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_account_operations.h"

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/rest/operation.h"

namespace ulvi::ulvi_api {

using rest::answer::ListOf;
using rest::answer::RawJson;
using rest::answer::Record;
namespace uc = ::ulvicore;

// Users, authentication, passwords and preferences.

UlvicoreAccountOperations::Call<uc::ULVIResponseWhoAmIResponse> UlvicoreAccountOperations::userWhoamiGet() {
  return restClient().call<Record<uc::ULVIResponseWhoAmIResponse>>("GET", "/user/whoami");
}

UlvicoreAccountOperations::Call<uc::ULVIResponseIEnumerableUser> UlvicoreAccountOperations::userGet() {
  return restClient().call<Record<uc::ULVIResponseIEnumerableUser>>("GET", "/user");
}

UlvicoreAccountOperations::Call<uc::ULVIResponseUser> UlvicoreAccountOperations::userPost(uc::UserUpdateRequest body) {
  return restClient().call<Record<uc::ULVIResponseUser>>("POST", "/user", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userUserOidDelete(
    std::string userOid) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("DELETE", "/user/{userOid}", {{"userOid", userOid}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseUserAuthenticateAnswer> UlvicoreAccountOperations::userAuthenticatePost(
    uc::UserAuthenticateRequest body) {
  return restClient().call<Record<uc::ULVIResponseUserAuthenticateAnswer>>("POST", "/user/authenticate", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseUserAuthenticateAnswer> UlvicoreAccountOperations::userImpersonatePost(
    uc::UserImpersonateRequest body) {
  return restClient().call<Record<uc::ULVIResponseUserAuthenticateAnswer>>("POST", "/user/impersonate", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userPasswordPost(
    uc::UpdatePasswordRequest body) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("POST", "/user/password", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userRsetPost(
    uc::CreateResetPasswordRequest body) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("POST", "/user/rset", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userPrTokenGet(std::string token) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("GET", "/user/pr/{token}", {{"token", token}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userPrTokenPost(
    std::string token, uc::ProcessResetPasswordRequestRequest body) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("POST", "/user/pr/{token}", {{"token", token}}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseUserNotificationPreference>
UlvicoreAccountOperations::userNotificationPreferencesOrganizationLabelGet(std::string organizationLabel) {
  return restClient().call<Record<uc::ULVIResponseUserNotificationPreference>>(
      "GET", "/user/notification-preferences/{organizationLabel}", {{"organizationLabel", organizationLabel}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseUserNotificationPreference>
UlvicoreAccountOperations::userNotificationPreferencesOrganizationLabelPut(
    std::string organizationLabel, uc::UpdateNotificationPreferencesRequest body) {
  return restClient().call<Record<uc::ULVIResponseUserNotificationPreference>>(
      "PUT", "/user/notification-preferences/{organizationLabel}", {{"organizationLabel", organizationLabel}}, {},
      body);
}

// Invitations.

UlvicoreAccountOperations::Call<uc::ULVIResponseGetInvitationsAnwser> UlvicoreAccountOperations::userInvitationGet(
    std::optional<std::string> organizationLabel) {
  return restClient().call<Record<uc::ULVIResponseGetInvitationsAnwser>>("GET", "/user/invitation", {},
                                                                         {{"organizationLabel", organizationLabel}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseCreateInvitationAnswer> UlvicoreAccountOperations::userInvitationPut(
    uc::CreateInvitationRequest body) {
  return restClient().call<Record<uc::ULVIResponseCreateInvitationAnswer>>("PUT", "/user/invitation", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseInvitationInfo> UlvicoreAccountOperations::userInvitationTokenGet(
    std::string token) {
  return restClient().call<Record<uc::ULVIResponseInvitationInfo>>("GET", "/user/invitation/{token}",
                                                                   {{"token", token}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::userInvitationTokenPost(
    std::string token, uc::ProcessInvitationRequest body) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("POST", "/user/invitation/{token}", {{"token", token}}, {},
                                                            body);
}

// Kiosk, event-stream URLs and version.

UlvicoreAccountOperations::Call<uc::ULVIResponseString> UlvicoreAccountOperations::kioskDiscoverPut(
    uc::KioskDiscoverRequest body) {
  return restClient().call<Record<uc::ULVIResponseString>>("PUT", "/kiosk/discover", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::GetSSEUrlAnswer> UlvicoreAccountOperations::kioskSseurlGet() {
  return restClient().call<Record<uc::GetSSEUrlAnswer>>("GET", "/kiosk/sseurl");
}

UlvicoreAccountOperations::Call<uc::ULVIResponseBoolean> UlvicoreAccountOperations::kioskEvPost(
    uc::PostKioskEventRequest body) {
  return restClient().call<Record<uc::ULVIResponseBoolean>>("POST", "/kiosk/ev", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::GetSSEUrlAnswer> UlvicoreAccountOperations::shortPollingSpsseurlPost(
    uc::GetSSEUrlRequest body) {
  return restClient().call<Record<uc::GetSSEUrlAnswer>>("POST", "/short-polling/spsseurl", {}, {}, body);
}

UlvicoreAccountOperations::Call<uc::ULVIResponseVersionInfo> UlvicoreAccountOperations::versionGet(
    std::optional<std::string> platform) {
  // "_t" is added after these by the CacheBusterInterceptor.
  return restClient().call<Record<uc::ULVIResponseVersionInfo>>("GET", "/version", {},
                                                                {{"environment", "staging"}, {"platform", platform}});
}

// Organizations and the maker's administration.

UlvicoreAccountOperations::Call<uc::ULVIResponseIEnumerableOrganization> UlvicoreAccountOperations::organizationGet() {
  return restClient().call<Record<uc::ULVIResponseIEnumerableOrganization>>("GET", "/organization");
}

UlvicoreAccountOperations::Call<std::string> UlvicoreAccountOperations::organizationGetText() {
  return restClient().call<rest::answer::Text>("GET", "/organization");
}

UlvicoreAccountOperations::Call<uc::ULVIResponseIEnumerableOrganizationName>
UlvicoreAccountOperations::organizationListGet() {
  return restClient().call<Record<uc::ULVIResponseIEnumerableOrganizationName>>("GET", "/organization/list");
}

UlvicoreAccountOperations::Call<base::json::Json> UlvicoreAccountOperations::adminReportOrganizationsGet() {
  return restClient().call<RawJson>("GET", "/admin/report/organizations", {}, {{"includeOpenapi", false}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseEntityListResponseAdminUserDto>
UlvicoreAccountOperations::adminEntitiesUsersGet(std::optional<std::string> organizationLabel) {
  // The endpoint also takes isActive, filters, advancedFilters, searchQuery, roomsetId, roomId, startDate,
  // endDate and skip; no caller gives them, so they are not sent.
  return restClient().call<Record<uc::ULVIResponseEntityListResponseAdminUserDto>>(
      "GET", "/admin/entities/users", {},
      {{"sortBy", "username"}, {"sortDesc", false}, {"organizationLabel", organizationLabel}, {"take", 200}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseAdminOrganizationDto>
UlvicoreAccountOperations::adminEntitiesEnrichedOrganizationsOrganizationIdGet(std::string organizationId) {
  return restClient().call<Record<uc::ULVIResponseAdminOrganizationDto>>(
      "GET", "/admin/entities/enriched/organizations/{organizationId}", {{"organizationId", organizationId}});
}

UlvicoreAccountOperations::Call<uc::ULVIResponseAdminOrganizationDto>
UlvicoreAccountOperations::adminEntitiesEnrichedOrganizationsOrganizationIdPut(std::string organizationId,
                                                                               uc::AdminOrganizationUpdateDto body) {
  return restClient().call<Record<uc::ULVIResponseAdminOrganizationDto>>(
      "PUT", "/admin/entities/enriched/organizations/{organizationId}", {{"organizationId", organizationId}}, {}, body);
}

UlvicoreAccountOperations::Call<std::vector<uc::OdooPartnerSummary>> UlvicoreAccountOperations::adminOdooPartnersGet(
    std::optional<std::string> ids) {
  return restClient().call<ListOf<uc::OdooPartnerSummary>>("GET", "/admin/odoo/partners", {}, {{"ids", ids}});
}

UlvicoreAccountOperations::Call<std::vector<uc::OdooPartnerSummary>>
UlvicoreAccountOperations::adminOdooPartnersSearchGet(std::optional<std::string> query) {
  return restClient().call<ListOf<uc::OdooPartnerSummary>>("GET", "/admin/odoo/partners/search", {},
                                                           {{"query", query}, {"limit", 20}});
}

}  // namespace ulvi::ulvi_api
