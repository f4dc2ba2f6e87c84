#pragma once

// The second stage of a password reset: checking the e-mailed link's token on the server its instance code
// names, and setting the new password where the token was found. Neither throws; the new-password step
// answers translation keys. The token and the password are never logged (a redacted token only).
//
// With no known server, the new password is tried on the open API, the logistic and the broker instance in
// turn; a definitive refusal (expired, already used, any refusal but 404) ends the call, and only a 404 or
// a failed request moves on.

#include <chrono>

#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"
#include "ulvi_common/domain/usecase/user/models/reset_password_models.h"

namespace ulvi::usecase {

class CheckResetPasswordUsecase : public BaseUseCase<CheckResetPasswordResult, CheckResetPasswordParams> {
 public:
  explicit CheckResetPasswordUsecase(AccountServersSource servers = {}) : servers_(std::move(servers)) {}
  base::async::Task<CheckResetPasswordResult> execute(CheckResetPasswordParams params) override;

 private:
  AccountServersSource servers_;
};

class ResetPasswordExecUsecase : public BaseUseCase<ResetPasswordExecResult, ResetPasswordExecParams> {
 public:
  static constexpr std::chrono::milliseconds kRequestTimeout{30000};

  explicit ResetPasswordExecUsecase(AccountServersSource servers = {}) : servers_(std::move(servers)) {}
  base::async::Task<ResetPasswordExecResult> execute(ResetPasswordExecParams params) override;

 private:
  AccountServersSource servers_;
};

}  // namespace ulvi::usecase
