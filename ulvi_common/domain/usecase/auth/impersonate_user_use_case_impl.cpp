#include "ulvi_common/domain/usecase/auth/impersonate_user_use_case_impl.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

// What one server answered.
struct Minted {
  int status = -1;  // -1: not asked, or the request or its reading failed
  std::string jwt;  // empty: no token minted
  std::shared_ptr<User> user;
};

void logUser(const std::string& message) { Logger::instance().user("ImpersonateUserUseCase" + message); }

Minted failed(const std::string& backend, const std::exception& e) {
  Logger::instance().userError("ImpersonateUserUseCase[" + backend + "]: threw", e);
  return Minted{};
}

void skipping(const std::string& backend, int status) {
  logUser("[" + backend + "]: " + std::to_string(status) + " — skipping");
}

base::async::Task<Minted> askCore(std::shared_ptr<ulvi_api::SwaggerUlvicore> client, std::string backend,
                                  ulvicore::UserImpersonateRequest body) {
  Minted minted;
  if (!client) co_return minted;
  try {
    auto response = co_await client->userImpersonatePost(std::move(body));
    minted.status = response.statusCode();
    if (!response.isSuccessful() || !response.body || !response.body->data) {
      skipping(backend, minted.status);
      co_return minted;
    }
    // A 2xx answer without a token is a refusal too, but not an unexpected one.
    const auto& data = *response.body->data;
    if (!data.jwt || data.jwt->empty()) co_return minted;
    minted.user = std::make_shared<User>(User::fromJson(data.toJson()));
    minted.jwt = *data.jwt;
  } catch (const std::exception& e) {
    minted = failed(backend, e);
  }
  co_return minted;
}

base::async::Task<Minted> askOpenapi(std::shared_ptr<ulvi_api::Swagger> client, openapi::UserAuthenticateRequest body) {
  Minted minted;
  if (!client) co_return minted;
  try {
    auto response = co_await client->userImpersonatePost(std::move(body));
    minted.status = response.statusCode();
    if (!response.isSuccessful() || !response.body) {
      skipping("openapi", minted.status);
      co_return minted;
    }
    const auto found = response.body->is_object() ? response.body->find("data") : response.body->end();
    if (found == response.body->end() || !found->is_object()) {
      logUser("[openapi]: unexpected body shape — skipping");
      co_return minted;
    }
    const auto jwt = found->find("jwt");
    if (jwt == found->end() || !jwt->is_string() || jwt->get<std::string>().empty()) co_return minted;
    minted.user = std::make_shared<User>(User::fromJson(*found));
    minted.jwt = jwt->get<std::string>();
  } catch (const std::exception& e) {
    minted = failed("openapi", e);
  }
  co_return minted;
}

}  // namespace

ImpersonateUserUseCaseImpl::ImpersonateUserUseCaseImpl(std::shared_ptr<ApiClientsInterface> clients, Options options)
    : clients_(std::move(clients)), options_(std::move(options)) {}

base::async::Task<ImpersonateResult> ImpersonateUserUseCaseImpl::execute(std::string organizationLabel,
                                                                         std::string source, std::string username) {
  const SourceKeys keys = options_.serverKeys ? options_.serverKeys() : SourceKeys::current();
  // A server is asked only when both its client and its base URL are known.
  std::shared_ptr<ulvi_api::SwaggerUlvicore> brokerClient;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logisticClient;
  std::shared_ptr<ulvi_api::Swagger> openapiClient;
  if (clients_) {
    if (keys.broker) brokerClient = clients_->ulvicoreClient(*keys.broker);
    if (keys.logistic) logisticClient = clients_->logistic();
    if (keys.openapi) openapiClient = clients_->openapi();
  }
  if (!brokerClient && !logisticClient && !openapiClient)
    throw std::runtime_error("ImpersonateUserUseCase: no backend clients available");

  ulvicore::UserImpersonateRequest coreBody;
  coreBody.username = username;
  coreBody.organizationLabel = organizationLabel;
  openapi::UserAuthenticateRequest openapiBody;
  openapiBody.username = username;
  openapiBody.password = "";
  openapiBody.organizationLabel = organizationLabel;

  // Each task catches its own failures, so all three always complete.
  std::vector<base::async::Task<Minted>> requests;
  requests.push_back(askCore(brokerClient, "broker", coreBody));
  requests.push_back(askCore(logisticClient, "logistic", coreBody));
  requests.push_back(askOpenapi(openapiClient, openapiBody));
  auto outcomes = co_await base::async::whenAll(std::move(requests));
  std::vector<Minted> answers;
  for (auto& outcome : outcomes) answers.push_back(outcome.hasValue() ? std::move(outcome.value()) : Minted{});
  const Minted& fromBroker = answers[0];
  const Minted& fromLogistic = answers[1];
  const Minted& fromOpenapi = answers[2];

  struct Candidate {
    const Minted* minted;
    std::optional<std::string> url;
  };
  const std::vector<Candidate> minting{
      {&fromBroker, keys.broker}, {&fromLogistic, keys.logistic}, {&fromOpenapi, keys.openapi}};
  std::vector<Candidate> preference;
  if (source == "openapi")
    preference = {minting[2], minting[0], minting[1]};
  else
    preference = minting;

  ImpersonateResult result;
  result.source = source;
  for (const auto& candidate : minting)
    if (!candidate.minted->jwt.empty() && candidate.url)
      result.jwts.emplace_back(*candidate.url, candidate.minted->jwt);
  for (const auto& candidate : preference) {
    if (candidate.minted->jwt.empty() || !candidate.url) continue;
    result.user = candidate.minted->user;
    result.users.emplace_back(*candidate.url, candidate.minted->user);
    break;
  }
  if (!result.user)
    throw std::runtime_error("Impersonation rejected by every backend (broker=" + std::to_string(fromBroker.status) +
                             ", logistic=" + std::to_string(fromLogistic.status) +
                             ", openapi=" + std::to_string(fromOpenapi.status) + ")");
  const auto& role = result.user->role();
  logUser(": minted " + std::to_string(result.jwts.size()) + "/3 backends for " + username + "@" + organizationLabel +
          " (source=" + source + ", role=" + (role ? std::to_string(*role) : std::string("null")) + ")");
  co_return result;
}

}  // namespace ulvi
