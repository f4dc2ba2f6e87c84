#include "ulvi_common/domain/usecase/auth/server_authentication.h"

#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/open_api_operations.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_account_operations.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace ulvi {

base::async::Task<ServerLogin> authenticateOnCore(std::shared_ptr<ulvi_api::UlvicoreAccountOperations> client,
                                                  LoginParams params, UserReader readUser) {
  ulvicore::UserAuthenticateRequest body;
  body.username = std::move(params.username);
  body.password = std::move(params.password);
  body.organizationLabel = std::move(params.organizationLabel);
  auto response = co_await client->userAuthenticatePost(std::move(body));
  ServerLogin result;
  result.status = response.statusCode();
  if (!response.isSuccessful() || !response.body || !response.body->data) co_return result;
  const auto& answer = *response.body->data;
  result.user = std::make_shared<User>(readUser(answer.toJson()));
  result.jwt = answer.jwt.value_or(std::string());
  co_return result;
}

base::async::Task<ServerLogin> authenticateOnOpenapi(std::shared_ptr<ulvi_api::OpenApiOperations> client,
                                                     LoginParams params, UserReader readUser) {
  openapi::UserAuthenticateRequest body;
  body.username = std::move(params.username);
  body.password = std::move(params.password);
  body.organizationLabel = std::move(params.organizationLabel);
  auto response = co_await client->userAuthenticatePost(std::move(body));
  ServerLogin result;
  result.status = response.statusCode();
  if (!response.isSuccessful()) co_return result;
  if (!response.body || !response.body->is_object() || !response.body->contains("data") ||
      !(*response.body)["data"].is_object())
    throw std::runtime_error("open API authentication answer without a data object");
  const auto& data = (*response.body)["data"];
  result.user = std::make_shared<User>(readUser(data));
  result.jwt = result.user->jwt().value_or(std::string());
  co_return result;
}

UserReader defaultUserReader() {
  return [](const base::json::Json& data) { return User::fromJson(data); };
}

}  // namespace ulvi
