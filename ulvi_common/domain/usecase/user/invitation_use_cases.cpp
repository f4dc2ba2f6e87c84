#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/user/token_outcome.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

std::string boolText(bool v) { return v ? "true" : "false"; }

// ---- sending ----

// The error text of a refused invitation, from the answer's error body.
std::string refusalText(const std::string& name, const std::optional<std::string>& errorBody) {
  const std::string fallback = name + " invitation failed";
  if (!errorBody || errorBody->empty()) return fallback;
  try {
    const auto read = base::json::tryParseJsonLenient(*errorBody);
    if (!read) return *errorBody;
    const Json& parsed = *read;
    if (!parsed.is_object()) return *errorBody;
    auto message = parsed.find("message");
    if (message != parsed.end() && message->is_string() && !message->get<std::string>().empty()) {
      return message->get<std::string>();
    }
    auto code = parsed.find("code");
    if (code != parsed.end() && code->is_number_integer())
      return "Error code: " + std::to_string(code->get<std::int64_t>());
    return fallback;
  } catch (const std::exception&) {
    Logger::instance().user("Could not extract error message from response");
    return fallback;
  }
}

template <class Answer>
SendInvitationResult sentOrRefused(const std::string& name, const Answer& answer, std::optional<std::string> token) {
  SendInvitationResult result;
  result.apiType = name;
  if (answer.isSuccessful()) {
    result.success = true;
    result.token = std::move(token);
    return result;
  }
  auto& log = Logger::instance();
  // The body of a refusal can quote what was sent; its length only.
  log.user(name + " invitation failed - status " + std::to_string(answer.statusCode()) + ", error body of " +
           std::to_string(answer.error.value_or("").size()) + " characters");
  result.error = refusalText(name, answer.error);
  return result;
}

template <class Body>
Body invitationBody(const SendInvitationUsecaseParams& params) {
  Body body;
  body.email = params.email;
  body.targetOrganizationLabel = params.targetOrganizationLabel;
  body.targetRole = params.targetRole;
  body.targetLanguage = params.targetLanguage;
  body.targetRoomsets = params.targetRoomsets;
  body.baseUrlPrefix = params.baseUrlPrefix;
  return body;
}

base::async::Task<SendInvitationResult> sendUlvicoreInvitation(const SendInvitationUsecaseParams& params,
                                                               std::shared_ptr<ulvi_api::SwaggerUlvicore> client) {
  try {
    auto answer = co_await client->userInvitationPut(invitationBody<ulvicore::CreateInvitationRequest>(params));
    std::optional<std::string> token;
    if (answer.body && answer.body->data) token = answer.body->data->token;
    co_return sentOrRefused("Ulvicore", answer, std::move(token));
  } catch (...) {
    co_return SendInvitationResult{
        false, std::nullopt,
        "Ulvicore invitation error: " + ErrorHandlingMixin::exceptionText(std::current_exception()), "Ulvicore"};
  }
}

base::async::Task<SendInvitationResult> sendOpenapiInvitation(const SendInvitationUsecaseParams& params,
                                                              std::shared_ptr<ulvi_api::Swagger> client) {
  try {
    auto answer = co_await client->userInvitationPut(invitationBody<openapi::CreateInvitationRequest>(params));
    std::optional<std::string> token;
    if (answer.body && answer.body->is_object()) {
      auto found = answer.body->find("token");
      if (found != answer.body->end() && found->is_string()) token = found->get<std::string>();
    }
    co_return sentOrRefused("OpenAPI", answer, std::move(token));
  } catch (...) {
    co_return SendInvitationResult{
        false, std::nullopt, "OpenAPI invitation error: " + ErrorHandlingMixin::exceptionText(std::current_exception()),
        "OpenAPI"};
  }
}

// ---- checking ----

const Json* dataEntry(const std::optional<Json>& body) {
  if (!body || !body->is_object()) return nullptr;
  auto found = body->find("data");
  return found == body->end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> textOf(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

using CheckOutcome = TokenOutcome<CheckInvitationResult>;

CheckOutcome checkFailure(TokenAnswer answer, std::string error) {
  return CheckOutcome{answer, CheckInvitationResult{false, std::move(error), std::nullopt}};
}

// A refused check: the token's popup and failure.
CheckOutcome refusedCheck(int status, const std::optional<std::string>& errorBody, bool core) {
  auto popups = accountPopups();
  const auto code =
      status == 409 && errorBody ? ErrorHandlingMixin::extractErrorCode(std::string_view(*errorBody)) : std::nullopt;
  const TokenAnswer answer = tokenAnswerFor(status);
  if (code == 8313) {
    popups->showApiError(9002);
    return checkFailure(answer, core ? "InvitationToken is expired." : "INVITATION_TOKEN_EXPIRED");
  }
  if (code == 8314) {
    popups->showApiError(9003);
    return checkFailure(answer, "INVITATION_TOKEN_ALREADY_USED");
  }
  popups->showApiError(9001);
  return checkFailure(answer, "INVITATION_TOKEN_INVALID");
}

base::async::Task<CheckOutcome> checkUlviCoreInvitation(const std::string& token,
                                                        std::shared_ptr<ulvi_api::SwaggerUlvicore> client,
                                                        std::string baseUrl) {
  auto& log = Logger::instance();
  try {
    log.user("CheckInvitationUsecase: Appel UlviCore GET /user/invitation/" + redactedToken(token));
    auto answer = co_await client->userInvitationTokenGet(token);
    if (!answer.isSuccessful()) co_return refusedCheck(answer.statusCode(), answer.error, true);
    if (!answer.body || !answer.body->data) {
      accountPopups()->showGenericError("server");
      co_return checkFailure(TokenAnswer::definitive, "INVALID_RESPONSE_FORMAT");
    }
    const ulvicore::InvitationInfo& data = *answer.body->data;
    InvitationInfo info{data.organizationLabel.value_or("unknown"), data.email.value_or(std::string(kPlaceholderEmail)),
                        "ulvicore", std::move(baseUrl), data.preferredLanguage};
    co_return CheckOutcome{TokenAnswer::success, CheckInvitationResult{true, std::nullopt, std::move(info)}};
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), token);
    log.userError("CheckInvitationUsecase: Erreur UlviCore", text);
    accountPopups()->showGenericError("server");
    co_return checkFailure(TokenAnswer::transportFailure, "Erreur UlviCore: " + text);
  }
}

base::async::Task<CheckOutcome> checkOpenApiInvitation(const std::string& token,
                                                       std::shared_ptr<ulvi_api::Swagger> client,
                                                       std::string openapiUrl) {
  auto& log = Logger::instance();
  try {
    log.user("CheckInvitationUsecase: Appel OpenAPI GET /user/invitation/" + redactedToken(token));
    auto answer = co_await client->userInvitationTokenGet(token);
    if (!answer.isSuccessful()) co_return refusedCheck(answer.statusCode(), answer.error, false);
    const Json* data = dataEntry(answer.body);
    if (!data) {
      accountPopups()->showGenericError("server");
      co_return checkFailure(TokenAnswer::definitive, "INVALID_RESPONSE_FORMAT");
    }
    auto language = textOf(*data, "preferredLanguage");
    if (!language) language = textOf(*data, "language");
    InvitationInfo info{textOf(*data, "organizationLabel").value_or("unknown"),
                        textOf(*data, "email").value_or(std::string(kPlaceholderEmail)), "openapi",
                        std::move(openapiUrl), std::move(language)};
    co_return CheckOutcome{TokenAnswer::success, CheckInvitationResult{true, std::nullopt, std::move(info)}};
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), token);
    log.userError("CheckInvitationUsecase: Erreur OpenAPI", text);
    accountPopups()->showGenericError("server");
    co_return checkFailure(TokenAnswer::transportFailure, "Erreur OpenAPI: " + text);
  }
}

// ---- accepting ----

using AcceptOutcome = TokenOutcome<AcceptInvitationResult>;

AcceptOutcome acceptFailure(TokenAnswer answer, std::string error) {
  return AcceptOutcome{answer, AcceptInvitationResult{false, std::move(error)}};
}

AcceptOutcome refusedAcceptance(int status, const std::string& name) {
  auto popups = accountPopups();
  const TokenAnswer answer = tokenAnswerFor(status);
  switch (status) {
    case 400:
      popups->showApiError(5001);
      return acceptFailure(answer, "Invalid invitation data");
    case 404:
      popups->showApiError(9001);
      return acceptFailure(answer, "Invitation token not found");
    case 409:
      popups->showApiError(9002);
      return acceptFailure(answer, "Invitation token already used or expired");
    default:
      popups->showGenericError("server");
      return acceptFailure(answer, name + " server error: " + std::to_string(status));
  }
}

template <class Client, class Body>
base::async::Task<AcceptOutcome> acceptOn(const AcceptInvitationParams& params, std::shared_ptr<Client> client,
                                          Body body, std::string name) {
  auto& log = Logger::instance();
  try {
    log.user("AcceptInvitationUsecase: " + name + " call POST /user/invitation/" + redactedToken(params.token));
    auto answer = co_await client->userInvitationTokenPost(params.token, std::move(body));
    if (answer.isSuccessful()) {
      log.user("AcceptInvitationUsecase: Invitation accepted successfully via " + name);
      co_return AcceptOutcome{TokenAnswer::success, AcceptInvitationResult{true, std::nullopt}};
    }
    log.userError("AcceptInvitationUsecase: " + name + " error - Status: " + std::to_string(answer.statusCode()));
    co_return refusedAcceptance(answer.statusCode(), name);
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token);
    log.userError("AcceptInvitationUsecase: " + name + " error", text);
    accountPopups()->showGenericError("server");
    co_return acceptFailure(TokenAnswer::transportFailure, name + " error: " + text);
  }
}

ulvicore::ProcessInvitationRequest coreAcceptance(const AcceptInvitationParams& params) {
  ulvicore::ProcessInvitationRequest body;
  body.firstname = params.firstName;
  body.lastname = params.lastName;
  body.password = params.password;
  body.prefferedLanguage = params.language;
  return body;
}

openapi::ProcessInvitationRequest openAcceptance(const AcceptInvitationParams& params) {
  openapi::ProcessInvitationRequest body;
  body.firstname = params.firstName;
  body.lastname = params.lastName;
  body.password = params.password;
  body.prefferedLanguage = params.language;
  return body;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

base::async::Task<SendInvitationResult> SendInvitationUsecase::execute(SendInvitationUsecaseParams params) {
  auto& log = Logger::instance();
  try {
    auto fleet = di::ServiceLocator::current().givenOr(fleet_);
    if (!fleet) throw UseCaseException("no fleet store");
    std::string labels;
    OrganizationPtr organization;
    for (const auto& candidate : fleet->organizationList()) {
      if (!candidate) continue;
      labels += (labels.empty() ? "" : ", ") + candidate->organizationLabel();
      if (!organization && candidate->organizationLabel() == params.targetOrganizationLabel) organization = candidate;
    }
    log.user("SendInvitationUsecase: Looking for organization " + params.targetOrganizationLabel + " among [" + labels +
             "]");
    if (!organization) {
      accountPopups()->showApiError(6001);
      throw UseCaseException("Organization not found: " + params.targetOrganizationLabel);
    }
    const AccountServers servers = serversFrom(servers_);
    const bool migrated = organization->orgIsMigrated();
    log.user("SendInvitationUsecase: Found organization: " + params.targetOrganizationLabel +
             ", migrated: " + boolText(migrated));
    log.user("SendInvitationUsecase: Available APIs - broker: " + boolText(servers.broker != nullptr) + ", logistic: " +
             boolText(servers.logistic != nullptr) + ", openapi: " + boolText(servers.openapi != nullptr));
    if (migrated) {
      std::optional<SendInvitationResult> last;
      if (servers.broker) {
        log.user("SendInvitationUsecase: Trying UlviCore broker API");
        last = co_await sendUlvicoreInvitation(params, servers.broker);
        if (last->success) co_return *last;
        log.user("SendInvitationUsecase: Broker API failed: " + last->error.value_or(""));
      }
      if (servers.logistic) {
        log.user("SendInvitationUsecase: Trying UlviCore logistic API");
        last = co_await sendUlvicoreInvitation(params, servers.logistic);
        if (last->success) co_return *last;
        log.user("SendInvitationUsecase: Logistic API failed: " + last->error.value_or(""));
      }
      if (last) co_return *last;
    } else if (servers.openapi) {
      log.user("SendInvitationUsecase: Trying OpenAPI");
      SendInvitationResult result = co_await sendOpenapiInvitation(params, servers.openapi);
      if (!result.success) log.user("SendInvitationUsecase: OpenAPI failed: " + result.error.value_or(""));
      co_return result;
    }
    accountPopups()->showGenericError("server");
    co_return SendInvitationResult{
        false, std::nullopt, "No available APIs to send invitation for organization: " + params.targetOrganizationLabel,
        std::nullopt};
  } catch (...) {
    const std::string text = ErrorHandlingMixin::exceptionText(std::current_exception());
    log.userError("SendInvitationUsecase: Exception occurred", text);
    co_return SendInvitationResult{false, std::nullopt, "Error sending invitation: " + text, std::nullopt};
  }
}

base::async::Task<CheckInvitationResult> CheckInvitationUsecase::execute(CheckInvitationParams params) {
  auto& log = Logger::instance();
  try {
    log.user("CheckInvitationUsecase: Vérification du token: " + redactedToken(params.token));
    const AccountServers servers = serversFrom(servers_);
    MostSpecificFailure<CheckInvitationResult> failures;
    // One server's outcome: the call ends on a success or a definitive answer.
    auto ends = [&](const CheckOutcome& outcome) {
      if (outcome.answer == TokenAnswer::success || outcome.answer == TokenAnswer::definitive) return true;
      failures.saw(outcome);
      return false;
    };
    if (servers.openapi) {
      log.user("CheckInvitationUsecase: Tentative avec OpenAPI");
      CheckOutcome outcome = co_await checkOpenApiInvitation(params.token, servers.openapi, servers.openapiUrl);
      if (ends(outcome)) co_return outcome.result;
    }
    if (servers.broker && servers.editionActive) {
      log.user("CheckInvitationUsecase: Tentative avec UlviCore Broker");
      CheckOutcome outcome = co_await checkUlviCoreInvitation(params.token, servers.broker, servers.brokerUrl);
      if (ends(outcome)) co_return outcome.result;
    }
    if (servers.logistic && servers.editionActive) {
      log.user("CheckInvitationUsecase: Tentative avec UlviCore Logistic");
      CheckOutcome outcome = co_await checkUlviCoreInvitation(params.token, servers.logistic, servers.logisticUrl);
      if (ends(outcome)) co_return outcome.result;
    }
    if (failures.any()) co_return failures.result();
    co_return CheckInvitationResult{false, "NO_API_AVAILABLE", std::nullopt};
  } catch (...) {
    log.userError("CheckInvitationUsecase: Exception générale",
                  withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token));
    co_return CheckInvitationResult{false, "TOKEN_VERIFICATION_FAILED", std::nullopt};
  }
}

base::async::Task<AcceptInvitationResult> AcceptInvitationUsecase::execute(AcceptInvitationParams params) {
  auto& log = Logger::instance();
  try {
    log.user("AcceptInvitationUsecase: Traitement de l'invitation: " + redactedToken(params.token));
    log.user("AcceptInvitationUsecase: Type d'API: " + params.apiType + ", URL: " + params.apiUrl);
    const AccountServers servers = serversFrom(servers_);
    const std::string type = lowerCase(params.apiType);
    if (type == "openapi") {
      if (!servers.openapi) {
        accountPopups()->showGenericError("server");
        co_return AcceptInvitationResult{false, "OpenAPI not available"};
      }
      AcceptOutcome outcome = co_await acceptOn(params, servers.openapi, openAcceptance(params), "OpenAPI");
      co_return outcome.result;
    }
    if (type == "ulvicore") {
      MostSpecificFailure<AcceptInvitationResult> failures;
      for (const auto& [client, name] :
           {std::pair{servers.broker, "Broker"}, std::pair{servers.logistic, "Logistic"}}) {
        if (!client) continue;
        AcceptOutcome outcome = co_await acceptOn(params, client, coreAcceptance(params), "UlviCore");
        if (outcome.answer == TokenAnswer::success || outcome.answer == TokenAnswer::definitive)
          co_return outcome.result;
        log.user(std::string("AcceptInvitationUsecase: UlviCore ") + name + " did not know the token");
        failures.saw(outcome);
      }
      if (failures.any()) co_return failures.result();
      accountPopups()->showGenericError("server");
      co_return AcceptInvitationResult{false, "No UlviCore API available"};
    }
    accountPopups()->showApiError(10001);
    co_return AcceptInvitationResult{false, "Unsupported API type: " + params.apiType};
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token);
    log.userError("AcceptInvitationUsecase: General exception", text);
    accountPopups()->showGenericError("server");
    co_return AcceptInvitationResult{false, "Error processing invitation: " + text};
  }
}

}  // namespace ulvi::usecase
