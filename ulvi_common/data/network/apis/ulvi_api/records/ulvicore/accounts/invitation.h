#pragma once

// Invitations into an organization and password resets: the four request bodies (only sent) and the three
// answers. Names keep the server's spelling: GetInvitationsAnwser, ProcessResetPasswordRequestRequest, and
// the acceptance key "prefferedLanguage" next to InvitationInfo's "preferredLanguage". Tokens and passwords
// are masked in the text form.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// Body of PUT /user/invitation.
struct CreateInvitationRequest {
  std::string email{};
  std::string targetOrganizationLabel{};
  std::int64_t targetRole = 0;
  std::string targetLanguage{};
  std::vector<std::string> targetRoomsets{};
  std::optional<std::string> baseUrlPrefix{};
  ULVI_WIRE_RECORD(CreateInvitationRequest)
};

struct CreateInvitationAnswer {
  std::optional<bool> success{};
  std::optional<std::string> token{};  // secret
  ULVI_WIRE_RECORD(CreateInvitationAnswer)
};

// One invitation of GET /user/invitation.
struct GetInvitationsAnwser {
  std::optional<std::string> oid{};
  std::optional<std::string> creatorUserOid{};
  std::optional<std::string> email{};
  std::optional<std::string> targetOrganizationLabel{};
  std::optional<std::int64_t> targetRole{};
  std::vector<std::string> targetRoomsets{};
  std::optional<std::string> targetLanguage{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> expiresAt{};
  std::optional<bool> isUsed{};
  std::optional<DateTime> usedAt{};
  ULVI_WIRE_RECORD(GetInvitationsAnwser)
};

// What the invited person sees before accepting.
struct InvitationInfo {
  std::optional<std::string> token{};  // secret
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> organizationName{};
  std::optional<std::string> roleName{};
  std::optional<std::string> email{};
  std::optional<DateTime> expiresAt{};
  std::optional<std::string> preferredLanguage{};
  ULVI_WIRE_RECORD(InvitationInfo)
};

// Body of POST /user/invitation/{token}; every key is always written.
struct ProcessInvitationRequest {
  std::string firstname{};
  std::string lastname{};
  std::string password{};  // secret
  std::string prefferedLanguage{};
  bool receiveWeeklyReport = false;
  bool receiveMonthlyReport = false;
  bool receiveYearlyReport = false;
  ULVI_WIRE_RECORD(ProcessInvitationRequest)
};

// Body of POST /user/rset.
struct CreateResetPasswordRequest {
  std::string email{};
  std::string language{};
  std::optional<std::string> baseUrlPrefix{};
  ULVI_WIRE_RECORD(CreateResetPasswordRequest)
};

// Body of POST /user/pr/{token}.
struct ProcessResetPasswordRequestRequest {
  std::string password{};  // secret
  ULVI_WIRE_RECORD(ProcessResetPasswordRequestRequest)
};

using ULVIResponseGetInvitationsAnwser = Envelope<std::vector<GetInvitationsAnwser>>;
using ULVIResponseCreateInvitationAnswer = Envelope<std::optional<CreateInvitationAnswer>>;
using ULVIResponseInvitationInfo = Envelope<std::optional<InvitationInfo>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in invitation.cpp.
extern template struct ulvi::wire::Envelope<std::vector<ulvicore::GetInvitationsAnwser>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::CreateInvitationAnswer>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::InvitationInfo>>;
