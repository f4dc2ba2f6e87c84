#pragma once

// Changes the logged-in user's password on every server that holds the user, then the stored credentials.

#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

struct ChangePasswordParams {
  std::string oldPassword;
  std::string newPassword;
};

// A change that at least one server took.
struct ChangePasswordResult {
  // The servers that refused it or could not be asked ("OpenAPI", "Broker", "Logistic"), for the screen to
  // warn that the old password still opens them.
  std::vector<std::string> failedServers;
};

// A change refused for its current password: it differs from the stored one, or a server answered 400.
class CurrentPasswordRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChangePasswordUseCase {
 public:
  virtual ~ChangePasswordUseCase() = default;
  // When at least one server changed it; otherwise fails with the last server failure, "User not
  // authenticated", "Old password incorrect" (a CurrentPasswordRefused, as is a server's 400) or "No API
  // available for password change".
  virtual base::async::Task<ChangePasswordResult> execute(ChangePasswordParams params) = 0;
};

}  // namespace ulvi
