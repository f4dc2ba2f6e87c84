/*
 * Ties the invitation and password-reset bodies to their JSON keys and holds no other logic. The
 * secret marker is set per field, here on both password members, so a new member that holds a
 * credential needs its own.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using ulvi::wire::secret;

// Lists and plain texts go out even when empty; baseUrlPrefix is the one optional member.
ULVI_WIRE_FIELDS(CreateInvitationRequest, {"email", &CreateInvitationRequest::email},
                 {"targetOrganizationLabel", &CreateInvitationRequest::targetOrganizationLabel},
                 {"targetRole", &CreateInvitationRequest::targetRole},
                 {"targetLanguage", &CreateInvitationRequest::targetLanguage},
                 {"targetRoomsets", &CreateInvitationRequest::targetRoomsets},
                 {"baseUrlPrefix", &CreateInvitationRequest::baseUrlPrefix})

ULVI_WIRE_FIELDS(ProcessInvitationRequest, {"firstname", &ProcessInvitationRequest::firstname},
                 {"lastname", &ProcessInvitationRequest::lastname},
                 {"password", &ProcessInvitationRequest::password, secret},
                 {"prefferedLanguage", &ProcessInvitationRequest::prefferedLanguage})

ULVI_WIRE_FIELDS(ProcessResetPasswordRequestRequest,
                 {"password", &ProcessResetPasswordRequestRequest::password, secret})

}  // namespace openapi
