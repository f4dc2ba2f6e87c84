#pragma once

// Has the servers mint JWTs for a user of any organization, for a maker administrator.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

class User;

struct ImpersonateResult {
  // The impersonated user's record from the preferred server.
  std::shared_ptr<User> user;
  // The source passed in.
  std::string source;
  // Server base URL to minted JWT, one entry per server that minted one: broker, logistic, open API.
  std::vector<std::pair<std::string, std::string>> jwts;
  // One entry: the preferred server's base URL and its user record.
  std::vector<std::pair<std::string, std::shared_ptr<User>>> users;
};

class ImpersonateUserUseCase {
 public:
  virtual ~ImpersonateUserUseCase() = default;
  // Fails when no client exists or no server minted a JWT.
  virtual base::async::Task<ImpersonateResult> execute(std::string organizationLabel, std::string source,
                                                       std::string username) = 0;
};

}  // namespace ulvi
