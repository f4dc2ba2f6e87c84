#pragma once

// Has every server mint JWTs for a user of any organization, for a maker administrator: POST
// /user/impersonate to the core server's broker and logistic instances and to the open API, in parallel.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class ApiClientsInterface;

class ImpersonateUserUseCaseImpl : public ImpersonateUserUseCase {
 public:
  struct Options {
    // The edition's server base URLs (the keys of the result's maps); default SourceKeys::current. A server
    // without a base URL is not asked.
    std::function<SourceKeys()> serverKeys;
  };

  explicit ImpersonateUserUseCaseImpl(std::shared_ptr<ApiClientsInterface> clients, Options options = {});

  // A server counts when it answers 2xx with a non-empty JWT. `jwts` holds them in the order broker,
  // logistic, open API. The preferred server (the user record) is the first that minted one in the order
  // open API, broker, logistic for the source "openapi", else broker, logistic, open API. Fails with
  // "ImpersonateUserUseCase: no backend clients available" when no server can be asked, and with "Impersonation
  // rejected by every backend (broker=<status>, logistic=<status>, openapi=<status>)" (-1: not asked or failed) when
  // none minted one.
  base::async::Task<ImpersonateResult> execute(std::string organizationLabel, std::string source,
                                               std::string username) override;

 private:
  std::shared_ptr<ApiClientsInterface> clients_;
  Options options_;
};

}  // namespace ulvi
