// Invitation and password-reset bodies and answers.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"

#include <gtest/gtest.h>

#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/accounts_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectQuirks;
using tevra::test::expectWrittenBack;
using tevra::test::expectWrittenBackMasked;
using tevra::test::json;

TEST(InvitationRecordTest, RequestBodiesWriteTheirRequiredKeys) {
  const CreateInvitationRequest invite{
      .email = "new@org.test", .targetOrganizationLabel = "org-a", .targetRole = 3, .targetLanguage = "fr"};
  EXPECT_EQ(invite.toJson().dump(),
            R"({"email":"new@org.test","targetOrganizationLabel":"org-a","targetRole":3,"targetLanguage":"fr",)"
            R"("targetRoomsets":[]})");
  CreateInvitationRequest withPrefix = invite;
  withPrefix.targetRoomsets = {"rs-1", "rs-2"};
  withPrefix.baseUrlPrefix = "https://app.example.test";
  EXPECT_EQ(withPrefix.toJson().dump(),
            R"({"email":"new@org.test","targetOrganizationLabel":"org-a","targetRole":3,"targetLanguage":"fr",)"
            R"("targetRoomsets":["rs-1","rs-2"],"baseUrlPrefix":"https://app.example.test"})");

  // Acceptance: seven keys, the language under the server's "prefferedLanguage", false report flags.
  const ProcessInvitationRequest accept{
      .firstname = "Jo", .lastname = "Doe", .password = "s3cret", .prefferedLanguage = "nl"};
  EXPECT_EQ(accept.toJson().dump(),
            R"({"firstname":"Jo","lastname":"Doe","password":"s3cret","prefferedLanguage":"nl",)"
            R"("receiveWeeklyReport":false,"receiveMonthlyReport":false,"receiveYearlyReport":false})");
  EXPECT_EQ(accept.toString().find("s3cret"), std::string::npos) << accept.toString();

  EXPECT_EQ((CreateResetPasswordRequest{.email = "j@doe.test", .language = "en"}).toJson().dump(),
            R"({"email":"j@doe.test","language":"en"})");
  const ProcessResetPasswordRequestRequest reset{.password = "n3w"};
  EXPECT_EQ(reset.toJson().dump(), R"({"password":"n3w"})");
  EXPECT_EQ(reset.toString(), R"({"password":"***"})");
}

TEST(InvitationRecordTest, AnswersAreWrittenBackKeyForKey) {
  expectWrittenBack<ULVIResponseGetInvitationsAnwser>(json(R"({"data":[{"oid":"i-1","creatorUserOid":"u-9",
      "email":"new@org.test","targetOrganizationLabel":"org-a","targetRole":3,"targetRoomsets":["rs-1"],
      "targetLanguage":"fr","createdAt":"2024-03-01T10:00:00.000Z","expiresAt":"2024-03-08T10:00:00.000Z",
      "isUsed":true,"usedAt":"2024-03-02T08:30:00.250123Z"},{"targetRoomsets":[]}],"status":200})"));
  expectWrittenBackMasked<ULVIResponseInvitationInfo>(json(R"({"data":{"token":"inv-tok-1","organizationLabel":"org-a",
      "organizationName":"Home A","roleName":"caregiver","email":"new@org.test",
      "expiresAt":"2024-03-08T10:00:00.000Z","preferredLanguage":"de"}})"),
                                                      {"inv-tok-1"});
  expectWrittenBackMasked<ULVIResponseCreateInvitationAnswer>(
      json(R"({"data":{"success":true,"token":"inv-tok-2"},"status":200})"), {"inv-tok-2"});
}

TEST(InvitationRecordTest, Quirks) {
  expectQuirks<GetInvitationsAnwser>({
      {"{}", R"({"targetRoomsets":[]})"},
      {R"({"targetRole":3.0,"targetRoomsets":null})", R"({"targetRole":3,"targetRoomsets":[]})"},
      {R"({"CreatedAt":"2024-03-01T10:00:00Z","createdAt":"2024-03-01T12:00:00+02:00"})",
       R"({"targetRoomsets":[],"createdAt":"2024-03-01T10:00:00.000Z"})"},
      {R"({"targetRole":"3"})", nullptr},
      {R"({"email":true})", nullptr},
      {R"({"targetRoomsets":"rs-1"})", nullptr},
      {R"({"targetRoomsets":[1]})", nullptr},
      {R"({"usedAt":"2024-02-30T10:00:00Z"})", nullptr},
  });
  expectQuirks<InvitationInfo>({
      {R"({"email":"a@b.test"})", R"({"email":"a@b.test"})"},
      // Only the double-r spelling is read here.
      {R"({"prefferedLanguage":"fr"})", "{}"},
  });
  expectQuirks<CreateInvitationAnswer>({{R"({"success":false})", R"({"success":false})"}});
}

}  // namespace
}  // namespace ulvicore
