#include "ulvi_common/domain/usecase/user/reset_password_use_cases.h"

#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/user/token_outcome.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

CheckResetPasswordResult checkFailure(std::string error) {
  return CheckResetPasswordResult{false, std::move(error), std::nullopt};
}

std::optional<std::int64_t> conflictCode(int status, const std::optional<std::string>& errorBody) {
  if (status != 409 || !errorBody) return std::nullopt;
  return ErrorHandlingMixin::extractErrorCode(std::string_view(*errorBody));
}

CheckResetPasswordResult refusedCheck(int status, const std::optional<std::string>& errorBody) {
  auto popups = accountPopups();
  const auto code = conflictCode(status, errorBody);
  if (code == 8313) {
    popups->showApiError(9004);
    return checkFailure("RESET_TOKEN_EXPIRED");
  }
  if (code == 8314) {
    popups->showApiError(9005);
    return checkFailure("RESET_TOKEN_ALREADY_USED");
  }
  popups->showApiError(9006);
  return checkFailure("RESET_TOKEN_INVALID");
}

base::async::Task<CheckResetPasswordResult> checkUlviCore(const std::string& token,
                                                          std::shared_ptr<ulvi_api::SwaggerUlvicore> client) {
  auto& log = Logger::instance();
  try {
    log.user("CheckResetPasswordUsecase: Appel UlviCore GET /user/pr/" + redactedToken(token));
    auto answer = co_await client->userPrTokenGet(token);
    if (!answer.isSuccessful()) co_return refusedCheck(answer.statusCode(), answer.error);
    // The core server's answer holds no address.
    co_return CheckResetPasswordResult{true, std::nullopt,
                                       ResetPasswordInfo{std::string(kPlaceholderEmail), "ulvicore"}};
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), token);
    log.userError("CheckResetPasswordUsecase: Erreur UlviCore", text);
    accountPopups()->showGenericError("server");
    co_return checkFailure("Erreur UlviCore: " + text);
  }
}

base::async::Task<CheckResetPasswordResult> checkOpenApi(const std::string& token,
                                                         std::shared_ptr<ulvi_api::Swagger> client) {
  auto& log = Logger::instance();
  try {
    log.user("CheckResetPasswordUsecase: Appel OpenAPI GET /user/pr/" + redactedToken(token));
    auto answer = co_await client->userPrTokenGet(token);
    if (!answer.isSuccessful()) co_return refusedCheck(answer.statusCode(), answer.error);
    const Json* data = nullptr;
    if (answer.body && answer.body->is_object()) {
      auto found = answer.body->find("data");
      if (found != answer.body->end() && !found->is_null()) data = &*found;
    }
    if (!data) {
      accountPopups()->showGenericError("server");
      co_return checkFailure("INVALID_RESPONSE_FORMAT");
    }
    std::string email(kPlaceholderEmail);
    if (data->is_object()) {
      auto found = data->find("email");
      if (found != data->end() && found->is_string()) email = found->get<std::string>();
    }
    co_return CheckResetPasswordResult{true, std::nullopt, ResetPasswordInfo{std::move(email), "openapi"}};
  } catch (...) {
    const std::string text = withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), token);
    log.userError("CheckResetPasswordUsecase: Erreur OpenAPI", text);
    accountPopups()->showGenericError("server");
    co_return checkFailure("Erreur OpenAPI: " + text);
  }
}

using ExecOutcome = TokenOutcome<ResetPasswordExecResult>;

ExecOutcome execFailure(TokenAnswer answer, std::string key) {
  return ExecOutcome{answer, ResetPasswordExecResult{false, std::move(key)}};
}

// One server's new-password request, given up after the time limit. No popup.
template <class Client, class Body>
base::async::Task<ExecOutcome> executeReset(const ResetPasswordExecParams& params, std::shared_ptr<Client> client,
                                            std::string name) {
  auto& log = Logger::instance();
  try {
    log.user("ResetPasswordExecUsecase: Calling " + name + " API POST /user/pr/" + redactedToken(params.token));
    Body body;
    body.password = params.password;
    auto answer =
        co_await base::async::withTimeout([&] { return client->userPrTokenPost(params.token, std::move(body)); },
                                          ResetPasswordExecUsecase::kRequestTimeout);
    if (answer.isSuccessful()) {
      log.user("ResetPasswordExecUsecase: " + name + " reset succeeded");
      co_return ExecOutcome{TokenAnswer::success, ResetPasswordExecResult{true, std::nullopt}};
    }
    // The refusal's body is left out: it may quote what was sent.
    log.userError("ResetPasswordExecUsecase: " + name + " error", "Status: " + std::to_string(answer.statusCode()));
    const auto code = conflictCode(answer.statusCode(), answer.error);
    const TokenAnswer kind = tokenAnswerFor(answer.statusCode());
    if (code == 8313) co_return execFailure(kind, "common.error.reset_token_expired");
    if (code == 8314) co_return execFailure(kind, "common.error.reset_token_already_used");
    co_return execFailure(kind, "auth.login.reset_password_error");
  } catch (...) {
    log.userError("ResetPasswordExecUsecase: " + name + " exception",
                  withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token));
    co_return execFailure(TokenAnswer::transportFailure, "auth.login.reset_password_error");
  }
}

base::async::Task<ExecOutcome> executeOpenApi(const ResetPasswordExecParams& params, const AccountServers& servers) {
  if (!servers.openapi) {
    Logger::instance().userError("ResetPasswordExecUsecase: OpenAPI client is null");
    co_return execFailure(TokenAnswer::transportFailure, "common.error.server");
  }
  co_return co_await executeReset<ulvi_api::Swagger, openapi::ProcessResetPasswordRequestRequest>(
      params, servers.openapi, "OpenAPI");
}

base::async::Task<ExecOutcome> executeUlviCore(const ResetPasswordExecParams& params,
                                               std::shared_ptr<ulvi_api::SwaggerUlvicore> client, std::string name) {
  if (!client) throw UseCaseException(name + " API not available");
  co_return co_await executeReset<ulvi_api::SwaggerUlvicore, ulvicore::ProcessResetPasswordRequestRequest>(
      params, std::move(client), std::move(name));
}

bool ends(const ExecOutcome& outcome) {
  return outcome.answer == TokenAnswer::success || outcome.answer == TokenAnswer::definitive;
}

}  // namespace

base::async::Task<CheckResetPasswordResult> CheckResetPasswordUsecase::execute(CheckResetPasswordParams params) {
  auto& log = Logger::instance();
  try {
    log.user("CheckResetPasswordUsecase: on instance " + params.instance +
             " with token: " + redactedToken(params.token));
    const AccountServers servers = serversFrom(servers_);
    // Only the server the link names is asked.
    if (params.instance == "o" && servers.openapi) {
      log.user("CheckResetPasswordUsecase: Tentative avec OpenAPI");
      co_return co_await checkOpenApi(params.token, servers.openapi);
    }
    if (params.instance == "u" && servers.logistic && servers.editionActive) {
      log.user("CheckResetPasswordUsecase: Tentative avec ULVICore Logistic");
      co_return co_await checkUlviCore(params.token, servers.logistic);
    }
    if (params.instance == "e" && servers.broker && servers.editionActive) {
      log.user("CheckResetPasswordUsecase: Tentative avec UlviCore Broker");
      co_return co_await checkUlviCore(params.token, servers.broker);
    }
    accountPopups()->showGenericError("server");
    co_return checkFailure("NO_API_AVAILABLE");
  } catch (...) {
    log.userError("CheckResetPasswordUsecase: Exception générale",
                  withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token));
    accountPopups()->showGenericError("server");
    co_return checkFailure("TOKEN_VERIFICATION_FAILED");
  }
}

base::async::Task<ResetPasswordExecResult> ResetPasswordExecUsecase::execute(ResetPasswordExecParams params) {
  auto& log = Logger::instance();
  try {
    const std::string apiType = params.apiType.value_or("");
    log.user("ResetPasswordExecUsecase: Reset du mot de passe pour le token: " + redactedToken(params.token) +
             " (apiType: " + (params.apiType ? apiType : "null") + ")");
    const AccountServers servers = serversFrom(servers_);
    if (apiType == "openapi") {
      log.user("ResetPasswordExecUsecase: Using OpenAPI (from apiType)");
      co_return (co_await executeOpenApi(params, servers)).result;
    }
    MostSpecificFailure<ResetPasswordExecResult> failures;
    bool triedBroker = false;
    if (apiType == "ulvicore") {
      log.user("ResetPasswordExecUsecase: Using ULVICore (trying Logistic then Broker)");
      if (servers.editionActive) {
        ExecOutcome logistic = co_await executeUlviCore(params, servers.logistic, "Logistic");
        if (ends(logistic)) co_return logistic.result;
        failures.saw(logistic);
      }
      if (servers.brokerEnabled) {
        ExecOutcome broker = co_await executeUlviCore(params, servers.broker, "Broker");
        if (ends(broker)) co_return broker.result;
        failures.saw(broker);
        triedBroker = true;
      }
      if (triedBroker) co_return failures.result();
    }
    log.user("ResetPasswordExecUsecase: No apiType specified, trying APIs sequentially");
    if (servers.editionActive) {
      log.user("ResetPasswordExecUsecase: Attempting OpenAPI reset");
      ExecOutcome open = co_await executeOpenApi(params, servers);
      if (ends(open)) co_return open.result;
      log.user("ResetPasswordExecUsecase: OpenAPI failed, trying next...");
      failures.saw(open);
      log.user("ResetPasswordExecUsecase: Attempting Logistic API reset");
      ExecOutcome logistic = co_await executeUlviCore(params, servers.logistic, "Logistic");
      if (ends(logistic)) co_return logistic.result;
      log.user("ResetPasswordExecUsecase: Logistic failed, trying next...");
      failures.saw(logistic);
    }
    if (servers.brokerEnabled) {
      log.user("ResetPasswordExecUsecase: Attempting Broker API reset");
      ExecOutcome broker = co_await executeUlviCore(params, servers.broker, "Broker");
      if (ends(broker)) co_return broker.result;
      log.user("ResetPasswordExecUsecase: Broker failed");
      failures.saw(broker);
    }
    log.userError("ResetPasswordExecUsecase: All APIs failed to reset password");
    if (failures.any()) co_return failures.result();
    co_return ResetPasswordExecResult{false, "auth.login.reset_password_error"};
  } catch (...) {
    log.userError("ResetPasswordExecUsecase: Exception générale",
                  withoutSecret(ErrorHandlingMixin::exceptionText(std::current_exception()), params.token));
    accountPopups()->showGenericError("server");
    co_return ResetPasswordExecResult{false, "auth.login.reset_password_error"};
  }
}

}  // namespace ulvi::usecase
