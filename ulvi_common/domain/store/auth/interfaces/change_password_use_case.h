#pragma once

// Changes the logged-in user's password on every server that holds the user, then the stored credentials.

#include <string>

#include "base/async/task.h"

namespace ulvi {

struct ChangePasswordParams {
  std::string oldPassword;
  std::string newPassword;
};

class ChangePasswordUseCase {
 public:
  virtual ~ChangePasswordUseCase() = default;
  // True when at least one server changed it; otherwise fails with the last server failure, "User not
  // authenticated", "Old password incorrect" or "No API available for password change".
  virtual base::async::Task<bool> execute(ChangePasswordParams params) = 0;
};

}  // namespace ulvi
