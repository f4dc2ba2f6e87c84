#pragma once

// The user login against the servers: authenticates on the core server's logistic and broker instances and
// the open API at once, chooses one user (broker, else logistic, else open API), and stores the credentials,
// every JWT, every person's record and the logged-in flag; then starts the syncers without waiting.

#include <functional>
#include <memory>

#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/usecase/auth/server_authentication.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class ErrorDisplayServiceInterface;
class KarvoDataSyncerStoreInterface;
class LoginApiClientsInterface;
class SharedPreferenceHelper;
class TokenStore;

struct LoginUseCaseOptions {
  // Default SourceKeys::current (no key: no edition, no request).
  std::function<SourceKeys()> serverKeys;
  // Default defaultUserReader().
  UserReader readUser;
  // Default: the one registered in the service locator at the time of use, if any.
  std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay;
  std::shared_ptr<KarvoDataSyncerStoreInterface> syncers;
};

class LoginUseCaseImpl : public LoginUseCase {
 public:
  using Options = LoginUseCaseOptions;

  LoginUseCaseImpl(std::shared_ptr<LoginApiClientsInterface> api, std::shared_ptr<TokenStore> tokenStore,
                   std::shared_ptr<SharedPreferenceHelper> preferences, Options options = {});

  // The chosen user, or null when no server accepted. Fails when storing what was received fails (a chosen
  // user without user name or organization label included).
  base::async::Task<std::shared_ptr<User>> execute(LoginParams params) override;

 private:
  base::async::Task<std::shared_ptr<User>> run(LoginParams params);
  base::async::Task<void> storeSession(LoginParams params, ServerLogin openapi, ServerLogin broker,
                                       ServerLogin logistic, std::shared_ptr<User> chosen);

  std::shared_ptr<LoginApiClientsInterface> api_;
  std::shared_ptr<TokenStore> tokenStore_;
  std::shared_ptr<SharedPreferenceHelper> preferences_;
  Options options_;
};

}  // namespace ulvi
