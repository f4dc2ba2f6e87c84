#include "ulvi_common/domain/usecase/user/models/invitation_models.h"

#include "base/json/json.h"

namespace ulvi::usecase {

base::json::Json SendInvitationUsecaseParams::toJson() const {
  base::json::Json json = base::json::Json::object();
  json["email"] = email;
  json["targetOrganizationLabel"] = targetOrganizationLabel;
  json["targetRole"] = targetRole;
  json["targetLanguage"] = targetLanguage;
  json["targetRoomsets"] = targetRoomsets;
  if (baseUrlPrefix) json["baseUrlPrefix"] = *baseUrlPrefix;
  return json;
}

std::string SendInvitationUsecaseParams::toString() const {
  return "SendInvitationUsecaseParams(email: " + email + ", targetOrganizationLabel: " + targetOrganizationLabel +
         ", targetRole: " + std::to_string(targetRole) + ", targetLanguage: " + targetLanguage + ")";
}

base::json::Json SendInvitationResult::toJson() const {
  base::json::Json json = base::json::Json::object();
  json["success"] = success;
  if (token) json["token"] = *token;
  if (error) json["error"] = *error;
  if (apiType) json["apiType"] = *apiType;
  return json;
}

std::string SendInvitationResult::toString() const {
  // The token is a secret: only whether there is one.
  return std::string("SendInvitationResult(success: ") + (success ? "true" : "false") +
         ", token: " + (token ? "***" : "null") + ", error: " + error.value_or("null") +
         ", apiType: " + apiType.value_or("null") + ")";
}

}  // namespace ulvi::usecase
