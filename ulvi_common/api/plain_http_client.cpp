/*
 * Builds a JSON request and sends it through the held HTTP client with bounded waits. A caller
 * takes the token for its base URL from jwtFor and passes it to send, which looks up no token
 * itself. The shorter send forwards an empty header list to the longer one, where the request is
 * put together.
 */
#include "ulvi_common/api/plain_http_client.h"

#include "base/net/soup_http_client.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/data/sharedpref/token_store.h"

namespace ulvi::api {

PlainHttpClient::PlainHttpClient(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<base::net::HttpClient> http)
    : tokenStore_(std::move(tokenStore)), http_(std::move(http)) {
  if (!http_) http_ = std::make_shared<base::net::SoupHttpClient>();
}

std::optional<std::string> PlainHttpClient::jwtFor(const std::string& baseUrl, KioskFallback fallback) const {
  if (!tokenStore_) return std::nullopt;
  // An empty stored token counts as missing, so the kiosk token can still be reached.
  if (auto jwt = tokenStore_->getUserJWT(baseUrl); jwt && !jwt->empty()) return jwt;
  if (fallback == KioskFallback::yes) {
    if (auto jwt = tokenStore_->getKioskJWT(baseUrl); jwt && !jwt->empty()) return jwt;
  }
  return std::nullopt;
}

base::async::Task<base::net::HttpResponse> PlainHttpClient::send(std::string method, std::string url,
                                                                 std::optional<std::string> jwt,
                                                                 std::optional<std::string> body) const {
  std::vector<std::pair<std::string, std::string>> none;  // named: g++ 12 destroys a braced coroutine argument twice
  return send(std::move(method), std::move(url), std::move(jwt), std::move(body), std::move(none));
}

base::async::Task<base::net::HttpResponse> PlainHttpClient::send(
    std::string method, std::string url, std::optional<std::string> jwt, std::optional<std::string> body,
    std::vector<std::pair<std::string, std::string>> headers) const {
  base::net::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Only presence is tested here; an empty string would still produce a header, which is why
  // jwtFor's mapping of empty tokens to none matters.
  if (jwt) request.headers.emplace_back("Authorization", "Bearer " + *jwt);
  request.headers.emplace_back("Accept", "application/json");
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  for (auto& [name, value] : headers) {
    // The name is copied into the sensitive set before the next statement moves it away; in the
    // other order a moved-from name would be marked.
    request.sensitiveHeaders.insert(name);
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  request.headTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerTimeout);
  request.bodyTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kBodyTimeout);
  request.cancel = base::async::CancellationScope::current();
  co_return co_await sendWithinBounds(http_, std::move(request));
}

}  // namespace ulvi::api
