#pragma once

// Whether this machine holds a session at all: a user JWT, else a kiosk JWT.

#include <memory>

#include "base/async/task.h"

namespace ulvi {

class TokenStore;

class IsLoggedInUseCase {
 public:
  explicit IsLoggedInUseCase(std::shared_ptr<TokenStore> tokenStore);
  virtual ~IsLoggedInUseCase() = default;

  // True when the token store holds at least one user JWT, else whether it holds at least one kiosk JWT.
  virtual base::async::Task<bool> execute();

 private:
  std::shared_ptr<TokenStore> tokenStore_;
};

}  // namespace ulvi
