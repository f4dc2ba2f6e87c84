/*
 * Answers the tickets store from what the current service locator holds at the moment of the call:
 * the API service gives the broker client and its URL, the token store gives the user's JWT. A
 * service the locator cannot give turns into a null client, an empty URL or no JWT, so callers
 * test the value. The one thing kept between calls is the plain HTTP client behind `send`.
 */
#include "tevra/presentation/features/ticketing/store/ticketing_servers.h"

#include "ulvi_common/api/admin_organization.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::presentation::features::ticketing {

namespace {
std::shared_ptr<ulvi::api::KarvoApiService> apiService() {
  return ulvi::di::ServiceLocator::current().tryGet<ulvi::api::KarvoApiService>();
}
std::shared_ptr<ulvi::TokenStore> tokenStore() {
  return ulvi::di::ServiceLocator::current().tryGet<ulvi::TokenStore>();
}
}  // namespace

KarvoTicketingServers::KarvoTicketingServers(std::shared_ptr<ulvi::api::PlainHttpClient> plain)
    : plain_(std::move(plain)) {}

std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> KarvoTicketingServers::broker() const {
  const auto service = apiService();
  return service ? service->broker() : nullptr;
}

std::string KarvoTicketingServers::brokerUrl() const {
  const auto service = apiService();
  return service ? service->activeBrokerUrl() : std::string();
}

std::optional<std::string> KarvoTicketingServers::userJwt(const std::string& baseUrl) const {
  const auto tokens = tokenStore();
  if (!tokens) return std::nullopt;
  auto jwt = tokens->getUserJWT(baseUrl);
  // An empty token counts as none, so a caller that has a value can put it in the Bearer header
  // without a second check.
  if (!jwt || jwt->empty()) return std::nullopt;
  return jwt;
}

base::async::Task<base::net::HttpResponse> KarvoTicketingServers::send(std::string method, std::string url,
                                                                       std::string jwt,
                                                                       std::optional<std::string> body) const {
  // Made at the first request and then reused, with the token store found at that moment; a client
  // given to the constructor is used as it is.
  if (!plain_) plain_ = std::make_shared<ulvi::api::PlainHttpClient>(tokenStore());
  // The maker's staff working in an organization name it, as the API clients do: else the broker answers for
  // their own organization (and the open tickets of the one on screen read as none).
  std::vector<std::pair<std::string, std::string>> headers;
  if (auto organization = ulvi::api::adminOrganizationLabel()) headers.emplace_back("X-Karvo-Admin-Org", *organization);
  // Not a coroutine: the helper's task is handed straight back, so nothing here delays the
  // synchronous start the interface promises.
  return plain_->send(std::move(method), std::move(url), std::move(jwt), std::move(body), std::move(headers));
}

}  // namespace tevra::presentation::features::ticketing
