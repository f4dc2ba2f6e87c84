#pragma once

// CheckCredentialsUseCase over the servers: asks the logistic instance, the broker instance (when the edition
// enables it) and the open API at once whether they accept a user name and password, waits for all three and
// builds the User from the first acceptance in that fixed order. Nothing is stored; wrong credentials show no
// popup (the caller says so). Logs in DEBUG, never the password.

#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"

namespace ulvi::usecase {

class CheckCredentialsUseCaseImpl final : public CheckCredentialsUseCase {
 public:
  explicit CheckCredentialsUseCaseImpl(AccountServersSource servers = {}) : servers_(std::move(servers)) {}
  base::async::Task<std::shared_ptr<User>> execute(CheckCredentialsParams params) override;

 private:
  AccountServersSource servers_;
};

}  // namespace ulvi::usecase
