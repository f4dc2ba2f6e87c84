#pragma once

// WhoAmIUseCase over the server clients: asks the logistic and broker instances of the core server and the
// open API, one after the other, who the session's token belongs to (GET /user/whoami). Each answer extends
// the token on that server, refreshes the user the token store holds for it and records the token's lifetime
// in the user store; a session whose tokens expired on every counted server (broker and open API) is logged
// out. Never fails.

#include <functional>
#include <memory>

#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class ApiClientsInterface;
class ErrorDisplayServiceInterface;
class TokenStore;
class UserStore;

class WhoAmIUseCaseImpl : public WhoAmIUseCase {
 public:
  // Every member may stay empty: then the service locator's (the store and the clients at each run, since
  // the user store is built after its use cases), and SourceKeys::current.
  struct Deps {
    std::shared_ptr<TokenStore> tokenStore;
    std::shared_ptr<ApiClientsInterface> clients;
    std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay;
    std::function<UserStore*()> userStore;
    std::function<SourceKeys()> serverKeys;
  };

  WhoAmIUseCaseImpl() = default;
  explicit WhoAmIUseCaseImpl(Deps deps) : deps_(std::move(deps)) {}

  base::async::Task<std::shared_ptr<User>> execute() override;

 private:
  Deps deps_;
};

}  // namespace ulvi
