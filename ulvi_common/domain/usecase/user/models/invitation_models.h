#pragma once

// Params and results of the invitation use cases: sending an invitation, checking an e-mailed invitation
// link's token and accepting it. Tokens and passwords are left out of every text form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"

namespace ulvi::usecase {

struct SendInvitationUsecaseParams {
  std::string email;
  std::string targetOrganizationLabel;
  std::int64_t targetRole = 0;
  std::string targetLanguage;
  std::vector<std::string> targetRoomsets;
  // The web address prefix the server builds the e-mail's link from (the edition's WebUrl).
  std::optional<std::string> baseUrlPrefix;

  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const SendInvitationUsecaseParams&, const SendInvitationUsecaseParams&) = default;
};

struct SendInvitationResult {
  bool success = false;
  std::optional<std::string> token;
  std::optional<std::string> error;
  // "Ulvicore" or "OpenAPI": the server generation that answered.
  std::optional<std::string> apiType;

  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const SendInvitationResult&, const SendInvitationResult&) = default;
};

struct CheckInvitationParams {
  std::string token;
};

// What the invitation landing page shows of a valid invitation.
struct InvitationInfo {
  std::string organizationLabel;
  std::string email;
  // "ulvicore" or "openapi": where the token was found, and that server's base URL.
  std::string apiType;
  std::string apiUrl;
  std::optional<std::string> preferredLanguage;
  friend bool operator==(const InvitationInfo&, const InvitationInfo&) = default;
};

struct CheckInvitationResult {
  bool success = false;
  std::optional<std::string> error;
  std::optional<InvitationInfo> info;
  friend bool operator==(const CheckInvitationResult&, const CheckInvitationResult&) = default;
};

struct AcceptInvitationParams {
  std::string token;
  std::string firstName;
  std::string lastName;
  std::string password;
  std::string language;
  std::string apiType;
  // Only logged.
  std::string apiUrl;
};

struct AcceptInvitationResult {
  bool success = false;
  std::optional<std::string> error;
  friend bool operator==(const AcceptInvitationResult&, const AcceptInvitationResult&) = default;
};

}  // namespace ulvi::usecase
