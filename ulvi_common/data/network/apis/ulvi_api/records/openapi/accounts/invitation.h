#pragma once

// The open API's invitation and password-reset bodies: inviting a person (PUT /user/invitation), accepting
// an invitation (POST /user/invitation/<token>) and setting a new password (POST /user/pr/<token>). The
// tokens travel in the path, never in a body. Sent only; every member but baseUrlPrefix is always written.
// Not the core server's namesakes (whose acceptance also carries report choices).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

struct CreateInvitationRequest {
  std::string email{};
  std::string targetOrganizationLabel{};
  std::int64_t targetRole{};  // a ROLES code: 2, 3, 4 or 11 from the invite dialog
  std::string targetLanguage{};
  std::vector<std::string> targetRoomsets{};   // [] when none is chosen
  std::optional<std::string> baseUrlPrefix{};  // the running edition's web address; left out when unknown
  ULVI_WIRE_RECORD(CreateInvitationRequest)
};

// "prefferedLanguage" is the server's spelling.
struct ProcessInvitationRequest {
  std::string firstname{};
  std::string lastname{};
  std::string password{};  // secret
  std::string prefferedLanguage{};
  ULVI_WIRE_RECORD(ProcessInvitationRequest)
};

struct ProcessResetPasswordRequestRequest {
  std::string password{};  // secret
  ULVI_WIRE_RECORD(ProcessResetPasswordRequestRequest)
};

}  // namespace openapi
