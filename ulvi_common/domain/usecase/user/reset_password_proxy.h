#pragma once

// The open API server's reverse proxy to the logistic instance ("/rp/logistic" on the open API's built-in
// host): a core-server client of its own for that address, sending the same POST /user/rset. A refusal shows
// its popup (400: invalid data, 404: no such user, else the generic server error) and fails.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/domain/store/auth/interfaces/reset_password_proxy_interface.h"

namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}

namespace ulvi::usecase {

class ResetPasswordProxy final : public ResetPasswordProxyInterface {
 public:
  using ClientMaker = std::function<std::shared_ptr<ulvi_api::SwaggerUlvicore>(const std::string& baseUrl)>;

  // The open API's built-in base URL followed by "/rp/logistic".
  static std::string defaultProxyUrl();

  // Without a maker, the service locator's ApiClientFactory builds the client (at each request).
  explicit ResetPasswordProxy(ClientMaker makeClient = {}, std::string proxyUrl = defaultProxyUrl())
      : makeClient_(std::move(makeClient)), proxyUrl_(std::move(proxyUrl)) {}

  base::async::Task<bool> sendResetRequest(ResetPasswordRequestParams params) override;

 private:
  ClientMaker makeClient_;
  std::string proxyUrl_;
};

}  // namespace ulvi::usecase
