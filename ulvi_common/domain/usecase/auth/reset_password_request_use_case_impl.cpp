#include "ulvi_common/domain/usecase/auth/reset_password_request_use_case_impl.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_proxy_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

template <class T>
std::shared_ptr<T> locatedOr(const std::shared_ptr<T>& given) {
  return di::ServiceLocator::current().givenOr(given);
}

}  // namespace

base::async::Task<void> ResetPasswordRequestUseCaseImpl::execute(ResetPasswordRequestParams params) {
  auto& log = Logger::instance();
  auto clients = locatedOr(deps_.clients);
  auto errorDisplay = locatedOr(deps_.errorDisplay);
  auto fail = [&](const char* why) {
    if (errorDisplay) errorDisplay->showGenericError("server");
    throw std::runtime_error(why);
  };

  auto logistic = clients ? clients->logistic() : nullptr;
  if (!logistic) fail("No logistic client for the password reset request");

  const bool offline = deps_.logisticOffline && deps_.logisticOffline();
  if (!offline) {
    try {
      ulvicore::CreateResetPasswordRequest body;
      body.email = params.email;
      body.language = params.language;
      // Left out when not given, rather than sent empty.
      if (!params.linkBaseUrl.empty()) body.baseUrlPrefix = params.linkBaseUrl;
      auto response = co_await logistic->userRsetPost(std::move(body));
      if (response.isSuccessful()) co_return;
      log.userError("Password reset request refused by the logistic instance with status " +
                    std::to_string(response.statusCode()));
      // The refusal's own popup (invalid data, no such user); a later way that succeeds replaces it.
      if (errorDisplay) {
        if (response.statusCode() == 400) {
          errorDisplay->showApiError(5001);
        } else if (response.statusCode() == 404) {
          errorDisplay->showApiError(7005);
        } else {
          errorDisplay->showGenericError("server");
        }
      }
    } catch (const std::exception& e) {
      log.userError("Password reset request to the logistic instance failed", e);
    }
  } else {
    log.user("Logistic instance offline, sending the password reset request through the open API");
  }

  auto proxy = locatedOr(deps_.proxy);
  bool sent = false;
  if (proxy) {
    try {
      sent = co_await proxy->sendResetRequest(std::move(params));
    } catch (const std::exception& e) {
      log.userError("Password reset request through the open API failed", e);
    }
  }
  if (!sent) fail("Password reset request failed");
}

}  // namespace ulvi
