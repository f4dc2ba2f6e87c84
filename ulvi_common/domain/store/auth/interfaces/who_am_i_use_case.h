#pragma once

// The periodic who-am-I probe: extends the session's JWTs on the servers, refreshes the users held by the
// token store, records each server's token lifetime in the user store and logs out a session expired on every
// counted server.

#include <memory>

#include "base/async/task.h"

namespace ulvi {

class User;

class WhoAmIUseCase {
 public:
  virtual ~WhoAmIUseCase() = default;
  // The session's user as the servers see it, or null. Never fails.
  virtual base::async::Task<std::shared_ptr<User>> execute() = 0;
};

}  // namespace ulvi
