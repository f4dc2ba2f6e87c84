#pragma once

// ResetPasswordRequestUseCase over the server clients: POST /user/rset to the core server's logistic
// instance, or through the open API's reverse proxy when that instance is marked offline or the direct
// request fails. Without a logistic client, or when both ways fail, it shows the generic "server" error and
// fails.

#include <functional>
#include <memory>

#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"

namespace ulvi {

class ApiClientsInterface;
class ErrorDisplayServiceInterface;
class ResetPasswordProxyInterface;

class ResetPasswordRequestUseCaseImpl : public ResetPasswordRequestUseCase {
 public:
  // Every member may stay empty: then the service locator's (at each run); without a proxy a failed direct
  // request is final; without `logisticOffline` the instance counts as online.
  struct Deps {
    std::shared_ptr<ApiClientsInterface> clients;
    std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay;
    std::shared_ptr<ResetPasswordProxyInterface> proxy;
    std::function<bool()> logisticOffline;
  };

  ResetPasswordRequestUseCaseImpl() = default;
  explicit ResetPasswordRequestUseCaseImpl(Deps deps) : deps_(std::move(deps)) {}

  base::async::Task<void> execute(ResetPasswordRequestParams params) override;

 private:
  Deps deps_;
};

}  // namespace ulvi
