#pragma once

// Requests sent outside the API clients (the core-server short poll, the roomset and raw alert fetches, the
// alert curation and the who-am-I probe): JSON headers and the user JWT of the target base URL as Bearer
// token, the kiosk JWT only where the caller asks for it. No interceptor, no 401 block list, no captive-portal
// rewrite; the waits are bounded all the same (300 s for status and headers, then a bound on the body), so a
// stalled server cannot hold its caller forever. A time-out is a transport error (HttpTimeoutError).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/net/http_client.h"

namespace ulvi {
class TokenStore;
}  // namespace ulvi

namespace ulvi::api {

class PlainHttpClient {
 public:
  static constexpr std::chrono::seconds kAnswerTimeout{300};
  static constexpr std::chrono::seconds kBodyTimeout{300};

  enum class KioskFallback { no, yes };

  // `http` null: a new client of the platform's HTTP stack.
  PlainHttpClient(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<base::net::HttpClient> http = nullptr);

  // The user JWT stored under exactly `baseUrl`, else (when asked) its kiosk JWT; none when absent or empty.
  std::optional<std::string> jwtFor(const std::string& baseUrl, KioskFallback fallback = KioskFallback::no) const;

  // `method` to `url` with "Accept: application/json", "Content-Type: application/json" when there is a
  // body, and "Authorization: Bearer <jwt>" when a JWT is given. Any status is an answer; transport
  // failures and time-outs are thrown (base::net::HttpError family).
  base::async::Task<base::net::HttpResponse> send(std::string method, std::string url, std::optional<std::string> jwt,
                                                  std::optional<std::string> body = std::nullopt) const;
  // The same with more headers after those (kept out of the logs).
  base::async::Task<base::net::HttpResponse> send(std::string method, std::string url, std::optional<std::string> jwt,
                                                  std::optional<std::string> body,
                                                  std::vector<std::pair<std::string, std::string>> headers) const;

 private:
  std::shared_ptr<TokenStore> tokenStore_;
  std::shared_ptr<base::net::HttpClient> http_;
};

}  // namespace ulvi::api
