#pragma once

// Asks the servers whether they know a user name and password, without storing anything.

#include <memory>
#include <string>

#include "base/async/task.h"

namespace ulvi {

class User;

struct CheckCredentialsParams {
  std::string username;
  std::string password;
  std::string organizationLabel;
};

class CheckCredentialsUseCase {
 public:
  virtual ~CheckCredentialsUseCase() = default;
  // The user of the first server that accepted (logistic, broker, open API), or null.
  virtual base::async::Task<std::shared_ptr<User>> execute(CheckCredentialsParams params) = 0;
};

}  // namespace ulvi
