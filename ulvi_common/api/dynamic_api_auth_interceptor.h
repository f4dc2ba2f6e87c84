#pragma once

// The second interceptor of every API client (after the cache buster). Per request it picks the JWT of the
// request's server (the user's, for Pellam the logistic server's user JWT, else the kiosk's; none on the
// anonymous paths), sets the JSON and authorization headers and, for a maker administrator working in another
// organization, "X-Karvo-Admin-Org". A JWT refused with 401 is not sent to the same URL again for 300 s (the
// interceptor answers itself) and is cleared from the token store, unless its own "exp" claim says it has not
// expired yet (the refusal is then the server's passing fault, and the session goes on). Requests, answers and errors
// are logged in the API category (never a JWT) and reported to NetworkMetricsService when it is registered.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/data/network/rest/interceptor.h"

namespace ulvi {
class TokenStore;
class NetworkMetricsService;
}  // namespace ulvi

namespace ulvi::api {

class Jwt401Cache;

class DynamicApiAuthInterceptor final : public rest::Interceptor {
 public:
  static constexpr std::array<std::string_view, 5> kAnonymousPaths{"/user/authenticate", "/user/authenticate/2fa",
                                                                   "/user/rset", "/user/pr", "/kiosk/discover"};
  static constexpr std::string_view kBlockedError = "JWT temporarily blocked due to previous 401 error";

  struct Options {
    // Default: the process-wide list.
    Jwt401Cache* blockList = nullptr;
    // Default: the edition's Pellam and logistic base URLs (the built-in defaults while no edition runs).
    std::function<std::string()> pellamUrl;
    std::function<std::string()> logisticUrl;
  };

  // The metrics service is taken from the service locator now; without one nothing is reported.
  explicit DynamicApiAuthInterceptor(std::shared_ptr<TokenStore> tokenStore);
  DynamicApiAuthInterceptor(std::shared_ptr<TokenStore> tokenStore, Options options);

  base::async::Task<rest::DynamicResponse> intercept(rest::Chain chain) override;

  // What the interceptor reads of a request URL.
  struct Target {
    std::string baseUrl;  // scheme, "://", host, ":" port unless the port is 80 or 443
    std::string path;     // without query
    bool anonymous = false;
  };
  // None when the URL is not absolute.
  static std::optional<Target> analyse(std::string_view url);
  static bool isAnonymousPath(std::string_view path);

 private:
  struct Choice {
    std::optional<std::string> jwt;
    std::string source;  // "none", "user", "pellam", "kiosk"
  };
  Choice chooseJwt(const Target& target, rest::JwtChoice named) const;
  Jwt401Cache& blockList() const;

  std::shared_ptr<TokenStore> tokenStore_;
  std::shared_ptr<NetworkMetricsService> metrics_;
  Options options_;
};

}  // namespace ulvi::api
