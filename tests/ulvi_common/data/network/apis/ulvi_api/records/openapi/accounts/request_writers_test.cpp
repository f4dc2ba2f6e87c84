// What the open API request bodies built in code write: keys, order, the members always written with their
// fixed values, the members left out when unset, and passwords masked in the text form only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/accounts_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/post_kiosk_event_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"

namespace openapi {
namespace {

using tevra::test::openapi_accounts::Json;
using tevra::test::openapi_accounts::json;

struct Sent {
  Json written;
  std::string text;
  const char* expected;
  std::vector<const char*> secretKeys;  // top-level keys whose values the text form masks
};

template <class T>
Sent sent(const T& record, const char* expected, std::vector<const char*> secretKeys = {}) {
  return {record.toJson(), record.toString(), expected, std::move(secretKeys)};
}

TEST(OpenApiRequestWritersTest, BodiesWriteTheirKeysInOrderAndMaskPasswordsInTextOnly) {
  const std::vector<Sent> cases = {
      // Event stream token: exactly three keys, fingerprint empty, the kiosk tool name.
      sent(GetSSEUrlRequest::forOrganization("org-a"),
           R"({"fingerprint":"","organizationLabel":"org-a","tool":"tevra-kiosk"})"),
      // A usage event without fingerprint has the three other keys, empty texts included.
      sent(PostKioskEventRequest{.action = "app_start", .path = "/application"},
           R"({"action":"app_start","path":"/application","data":""})"),
      sent(PostKioskEventRequest{.fingerprint = "tevra 1.2 kiosk", .action = "error", .path = "/kiosk", .data = "x"},
           R"({"fingerprint":"tevra 1.2 kiosk","action":"error","path":"/kiosk","data":"x"})"),
      // Impersonation sends the empty password, a kiosk login the organization "*".
      sent(UserAuthenticateRequest{.username = "jdoe", .organizationLabel = "org-b"},
           R"({"username":"jdoe","password":"","organizationLabel":"org-b"})", {"password"}),
      sent(UserAuthenticateRequest{.username = "kiosk-7", .password = "k1osk-pw", .organizationLabel = "*"},
           R"({"username":"kiosk-7","password":"k1osk-pw","organizationLabel":"*"})", {"password"}),
      sent(UpdatePasswordRequest{.oldPassword = "old-pw-1", .password = "new-pw-2"},
           R"({"oldPassword":"old-pw-1","password":"new-pw-2"})", {"oldPassword", "password"}),
      // A notification user's creation: the fixed values always, config, phone and isCall only when set.
      sent(UserCreateRequest{.roomsetOID = "rs-1",
                             .username = "call-1",
                             .password = "cr3ate-pw",
                             .email = "",
                             .firstName = "Night",
                             .lastName = ""},
           R"({"roomsetOID":"rs-1","username":"call-1","password":"cr3ate-pw","email":"","firstName":"Night",
               "lastName":"","role":3,"isNotificationUser":true,"sendUserEmail":false,"sendAdminEmail":false,
               "rights":[]})",
           {"password"}),
      sent(UserCreateRequest{.config = UserUpdateConfig{.preferredLanguage = "fr"},
                             .roomsetOID = "rs-1",
                             .username = "u",
                             .password = "p",
                             .email = "e",
                             .phone = "+3212",
                             .isCall = false,
                             .firstName = "f",
                             .lastName = "l"},
           R"({"config":{"preferredLanguage":"fr"},"roomsetOID":"rs-1","username":"u","password":"p","email":"e",
               "phone":"+3212","isCall":false,"firstName":"f","lastName":"l","role":3,"isNotificationUser":true,
               "sendUserEmail":false,"sendAdminEmail":false,"rights":[]})",
           {"password"}),
      // The kiosk's organization move: two keys, no lists.
      sent(UserUpdateRequest{.oid = "u-1", .organizationLabel = "karvo"},
           R"({"oid":"u-1","organizationLabel":"karvo"})"),
      sent(UserUpdateRequest{.password = "upd4te-pw",
                             .extraOrganization =
                                 std::vector{UserUpdateExtraOrganization{.role = 2, .organizationLabel = "org-b"}}},
           R"({"password":"upd4te-pw","extraOrganization":[{"role":2,"organizationLabel":"org-b"}]})", {"password"}),
      // The two role entries write their keys in opposite orders.
      sent(RoleInOrg{.organizationLabel = "org-b", .role = 2}, R"({"organizationLabel":"org-b","role":2})"),
      sent(
          CreateInvitationRequest{
              .email = "a@b.test", .targetOrganizationLabel = "org-a", .targetRole = 11, .targetLanguage = "EN"},
          R"({"email":"a@b.test","targetOrganizationLabel":"org-a","targetRole":11,"targetLanguage":"EN",
               "targetRoomsets":[]})"),
      sent(CreateInvitationRequest{.email = "a@b.test",
                                   .targetOrganizationLabel = "org-a",
                                   .targetRole = 2,
                                   .targetLanguage = "nl",
                                   .targetRoomsets = {"rs-1", "rs-2"},
                                   .baseUrlPrefix = "https://app.example.com"},
           R"({"email":"a@b.test","targetOrganizationLabel":"org-a","targetRole":2,"targetLanguage":"nl",
               "targetRoomsets":["rs-1","rs-2"],"baseUrlPrefix":"https://app.example.com"})"),
      sent(
          ProcessInvitationRequest{
              .firstname = "Jo", .lastname = "Doe", .password = "inv1te-pw", .prefferedLanguage = "fr"},
          R"({"firstname":"Jo","lastname":"Doe","password":"inv1te-pw","prefferedLanguage":"fr"})", {"password"}),
      sent(ProcessResetPasswordRequestRequest{.password = "r3set-pw"}, R"({"password":"r3set-pw"})", {"password"}),
      // A full poll for an ordinary user, and for an administrator with a current organization.
      sent(ShortPollRequest::full(std::nullopt), R"({"roomsetList":[],"user":{"version":0},"augmented":true})"),
      sent(ShortPollRequest::full("org-x"),
           R"({"roomsetList":[],"user":{"version":0},"augmented":true,"organizationLabel":"org-x"})"),
  };
  for (const Sent& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.written.dump(), json(c.expected).dump());
    // The text form is the written form with each secret shown as "***" (an empty one too), nothing else
    // changed.
    Json masked = c.written;
    for (const char* key : c.secretKeys) masked[key] = "***";
    EXPECT_EQ(c.text, masked.dump());
  }
}

TEST(OpenApiRequestWritersTest, EqualBodiesAreEqualAndHashAlike) {
  const auto a = GetSSEUrlRequest::forOrganization("org-a");
  EXPECT_TRUE(a == GetSSEUrlRequest::forOrganization("org-a"));
  EXPECT_EQ(a.hashCode(), GetSSEUrlRequest::forOrganization("org-a").hashCode());
  EXPECT_FALSE(a == GetSSEUrlRequest::forOrganization("org-b"));
  // A masked secret still takes part in equality.
  EXPECT_FALSE((UpdatePasswordRequest{.oldPassword = "a", .password = "b"}) ==
               (UpdatePasswordRequest{.oldPassword = "a", .password = "c"}));
}

}  // namespace
}  // namespace openapi
