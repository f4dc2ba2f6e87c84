#pragma once

// Logs the machine's kiosk account in on every server, one after the other, and keeps its JWTs and records
// in the kiosk half of the token store. Registered in the service locator under this type.

#include <memory>
#include <stdexcept>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/login_params.h"

namespace ulvi {

class User;

// No server answered the kiosk login with a decision (each one asked failed without an answer, or answered
// with a server error): the credentials were not refused and may be tried again.
class KioskServersUnreachableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoginKioskCase {
 public:
  virtual ~LoginKioskCase() = default;
  // The chosen kiosk record; fails with "Invalid user" when a server refused the credentials and none accepted
  // them, with KioskServersUnreachableError when no server decided.
  virtual base::async::Task<std::shared_ptr<User>> execute(LoginParams params) = 0;
};

}  // namespace ulvi
