#include "ulvi_common/domain/usecase/user/check_credentials_use_case_impl.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
using Accepted = std::optional<Json>;

base::async::Task<Accepted> checkCore(std::shared_ptr<ulvi_api::SwaggerUlvicore> client, CheckCredentialsParams params,
                                      std::string name) {
  if (!client) co_return std::nullopt;
  try {
    ulvicore::UserAuthenticateRequest body;
    body.username = params.username;
    body.password = std::move(params.password);
    body.organizationLabel = params.organizationLabel;
    auto answer = co_await client->userAuthenticatePost(std::move(body));
    if (!answer.isSuccessful() || !answer.body || !answer.body->data) co_return std::nullopt;
    co_return answer.body->data->toJson();
  } catch (...) {
    Logger::instance().debug("CheckCredentialsUseCase: " + name +
                             " API error (ignored): " + ErrorHandlingMixin::exceptionText(std::current_exception()));
    co_return std::nullopt;
  }
}

base::async::Task<Accepted> checkOpen(std::shared_ptr<ulvi_api::Swagger> client, CheckCredentialsParams params) {
  if (!client) co_return std::nullopt;
  try {
    openapi::UserAuthenticateRequest body;
    body.username = params.username;
    body.password = std::move(params.password);
    body.organizationLabel = params.organizationLabel;
    auto answer = co_await client->userAuthenticatePost(std::move(body));
    if (!answer.isSuccessful() || !answer.body || !answer.body->is_object()) co_return std::nullopt;
    auto data = answer.body->find("data");
    if (data == answer.body->end() || data->is_null()) co_return std::nullopt;
    co_return *data;
  } catch (...) {
    Logger::instance().debug("CheckCredentialsUseCase: OpenAPI error (ignored): " +
                             ErrorHandlingMixin::exceptionText(std::current_exception()));
    co_return std::nullopt;
  }
}

}  // namespace

base::async::Task<std::shared_ptr<User>> CheckCredentialsUseCaseImpl::execute(CheckCredentialsParams params) {
  auto& log = Logger::instance();
  try {
    log.debug("CheckCredentialsUseCase: Vérification des credentials pour " + params.username + "@" +
              params.organizationLabel);
    const AccountServers servers = serversFrom(servers_);
    // All three start now and run together; they are read in the fixed order below.
    auto logistic = checkCore(servers.editionActive ? servers.logistic : nullptr, params, "Logistic");
    auto broker = checkCore(servers.brokerEnabled ? servers.broker : nullptr, params, "Broker");
    auto open = checkOpen(servers.editionActive ? servers.openapi : nullptr, params);
    // One await per statement: g++ 12 mishandles co_await inside a braced initializer.
    std::vector<std::pair<Accepted, const char*>> answers;
    Accepted fromLogistic = co_await std::move(logistic);
    answers.emplace_back(std::move(fromLogistic), "Logistic API");
    Accepted fromBroker = co_await std::move(broker);
    answers.emplace_back(std::move(fromBroker), "Broker API");
    Accepted fromOpen = co_await std::move(open);
    answers.emplace_back(std::move(fromOpen), "OpenAPI");
    for (auto& [data, name] : answers) {
      if (!data) continue;
      auto user = std::make_shared<User>(User::createUserFromData(*data));
      log.debug(std::string("CheckCredentialsUseCase: User créé depuis ") + name + " pour " + params.username);
      log.debug("CheckCredentialsUseCase: Credentials valides, user créé pour " + params.username);
      co_return user;
    }
    log.debug("CheckCredentialsUseCase: Credentials invalides pour " + params.username);
    co_return nullptr;
  } catch (...) {
    log.debugError("CheckCredentialsUseCase: Erreur lors de la vérification des credentials",
                   ErrorHandlingMixin::exceptionText(std::current_exception()));
    accountPopups()->showGenericError("network");
    co_return nullptr;
  }
}

}  // namespace ulvi::usecase
