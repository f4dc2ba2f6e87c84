/*
 * Connects the invitation and password reset records to their JSON keys, marks the secret values
 * among them, and compiles the three answer envelopes. The secret marker sits in these tables, on
 * the token and password entries, and not on the members in the header, where the word is just a
 * comment; a new secret value is masked by adding the marker here. The language key changes its
 * name between records (targetLanguage, language, preferredLanguage, prefferedLanguage), so an
 * entry cannot be copied from one table to another unchanged.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::secret;

// targetRole is a number here and in GetInvitationsAnwser, while InvitationInfo has roleName as
// text, so the two cannot be compared directly. Of this request's values baseUrlPrefix alone can
// be unset; a default-built request already holds role 0, empty texts and an empty roomset list.
ULVI_WIRE_FIELDS(CreateInvitationRequest, {"email", &CreateInvitationRequest::email},
                 {"targetOrganizationLabel", &CreateInvitationRequest::targetOrganizationLabel},
                 {"targetRole", &CreateInvitationRequest::targetRole},
                 {"targetLanguage", &CreateInvitationRequest::targetLanguage},
                 {"targetRoomsets", &CreateInvitationRequest::targetRoomsets},
                 {"baseUrlPrefix", &CreateInvitationRequest::baseUrlPrefix})

ULVI_WIRE_FIELDS(CreateInvitationAnswer, {"success", &CreateInvitationAnswer::success},
                 {"token", &CreateInvitationAnswer::token, secret})

ULVI_WIRE_FIELDS(GetInvitationsAnwser, {"oid", &GetInvitationsAnwser::oid},
                 {"creatorUserOid", &GetInvitationsAnwser::creatorUserOid}, {"email", &GetInvitationsAnwser::email},
                 {"targetOrganizationLabel", &GetInvitationsAnwser::targetOrganizationLabel},
                 {"targetRole", &GetInvitationsAnwser::targetRole},
                 {"targetRoomsets", &GetInvitationsAnwser::targetRoomsets},
                 {"targetLanguage", &GetInvitationsAnwser::targetLanguage},
                 {"createdAt", &GetInvitationsAnwser::createdAt}, {"expiresAt", &GetInvitationsAnwser::expiresAt},
                 {"isUsed", &GetInvitationsAnwser::isUsed}, {"usedAt", &GetInvitationsAnwser::usedAt})

ULVI_WIRE_FIELDS(InvitationInfo, {"token", &InvitationInfo::token, secret},
                 {"organizationLabel", &InvitationInfo::organizationLabel},
                 {"organizationName", &InvitationInfo::organizationName}, {"roleName", &InvitationInfo::roleName},
                 {"email", &InvitationInfo::email}, {"expiresAt", &InvitationInfo::expiresAt},
                 {"preferredLanguage", &InvitationInfo::preferredLanguage})

ULVI_WIRE_FIELDS(ProcessInvitationRequest, {"firstname", &ProcessInvitationRequest::firstname},
                 {"lastname", &ProcessInvitationRequest::lastname},
                 {"password", &ProcessInvitationRequest::password, secret},
                 {"prefferedLanguage", &ProcessInvitationRequest::prefferedLanguage},
                 {"receiveWeeklyReport", &ProcessInvitationRequest::receiveWeeklyReport},
                 {"receiveMonthlyReport", &ProcessInvitationRequest::receiveMonthlyReport},
                 {"receiveYearlyReport", &ProcessInvitationRequest::receiveYearlyReport})

ULVI_WIRE_FIELDS(CreateResetPasswordRequest, {"email", &CreateResetPasswordRequest::email},
                 {"language", &CreateResetPasswordRequest::language},
                 {"baseUrlPrefix", &CreateResetPasswordRequest::baseUrlPrefix})

ULVI_WIRE_FIELDS(ProcessResetPasswordRequestRequest,
                 {"password", &ProcessResetPasswordRequestRequest::password, secret})

ULVI_WIRE_REGISTER(ULVIResponseGetInvitationsAnwser)
ULVI_WIRE_REGISTER(ULVIResponseCreateInvitationAnswer)
ULVI_WIRE_REGISTER(ULVIResponseInvitationInfo)

}  // namespace ulvicore

// The list answer has a plain vector as payload, so it has no unset state to check: no invitations
// is simply an empty list.
template struct ulvi::wire::Envelope<std::vector<ulvicore::GetInvitationsAnwser>>;
// Here the payload is optional and so is the token inside it, so reaching the token takes two
// checks.
template struct ulvi::wire::Envelope<std::optional<ulvicore::CreateInvitationAnswer>>;
// Each payload type makes its own Envelope class, so this one needs compiling too.
template struct ulvi::wire::Envelope<std::optional<ulvicore::InvitationInfo>>;
