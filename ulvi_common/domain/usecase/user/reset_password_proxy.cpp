#include "ulvi_common/domain/usecase/user/reset_password_proxy.h"

#include <stdexcept>
#include <utility>

#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

std::string ResetPasswordProxy::defaultProxyUrl() { return defaultOpenapiUrl() + "/rp/logistic"; }

base::async::Task<bool> ResetPasswordProxy::sendResetRequest(ResetPasswordRequestParams params) {
  auto& log = Logger::instance();
  log.user("ResetPasswordRequestUseCase: Trying reverse proxy via OpenAPI");
  try {
    std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
    if (makeClient_) {
      client = makeClient_(proxyUrl_);
    } else {
      client = di::ServiceLocator::current().get<api::ApiClientFactory>()->createUlvicoreClient(proxyUrl_);
    }
    if (!client) throw std::runtime_error("no client for the reverse proxy");
    ulvicore::CreateResetPasswordRequest body;
    body.email = params.email;
    body.language = params.language;
    if (!params.linkBaseUrl.empty()) body.baseUrlPrefix = params.linkBaseUrl;
    auto answer = co_await client->userRsetPost(std::move(body));
    if (!answer.isSuccessful()) {
      auto popups = accountPopups();
      if (answer.statusCode() == 400) {
        popups->showApiError(5001);
      } else if (answer.statusCode() == 404) {
        popups->showApiError(7005);
      } else {
        popups->showGenericError("server");
      }
      throw std::runtime_error("Ulvicore reset password request failed");
    }
    log.user("ResetPasswordRequestUseCase: Reverse proxy request succeeded");
    co_return true;
  } catch (const std::exception& e) {
    log.userError("ResetPasswordRequestUseCase: Reverse proxy request failed", e);
    throw;
  }
}

}  // namespace ulvi::usecase
