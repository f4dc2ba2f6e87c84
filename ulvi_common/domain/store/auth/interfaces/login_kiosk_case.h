#pragma once

// Logs the machine's kiosk account in on every server, one after the other, and keeps its JWTs and records
// in the kiosk half of the token store. Registered in the service locator under this type.

#include <memory>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/login_params.h"

namespace ulvi {

class User;

class LoginKioskCase {
 public:
  virtual ~LoginKioskCase() = default;
  // The chosen kiosk record; fails with "Invalid user" when no server accepted the credentials.
  virtual base::async::Task<std::shared_ptr<User>> execute(LoginParams params) = 0;
};

}  // namespace ulvi
