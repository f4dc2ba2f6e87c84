#pragma once

// Authenticates a person on every server at once and stores what they answered (JWTs, user records, the
// credentials, the logged-in flag). Registered in the service locator under this type.

#include <memory>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/login_params.h"

namespace ulvi {

class User;

class LoginUseCase {
 public:
  virtual ~LoginUseCase() = default;
  // The chosen user, or null when no server accepted the credentials (nothing is stored then). Fails only when
  // storing what was received fails.
  virtual base::async::Task<std::shared_ptr<User>> execute(LoginParams params) = 0;
};

}  // namespace ulvi
