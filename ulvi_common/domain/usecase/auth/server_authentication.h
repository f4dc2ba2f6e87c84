#pragma once

// One authentication request of the login use cases, on one server: what a 2xx answer gave (the user record
// and its JWT), or nothing for any other status or an answer without a user.

#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/domain/store/auth/interfaces/login_params.h"

namespace ulvi::ulvi_api {
class UlvicoreAccountOperations;
class OpenApiOperations;
}  // namespace ulvi::ulvi_api

namespace ulvi {

class User;

// Builds the user record from an answer's data object (User::fromJson by default).
using UserReader = std::function<User(const base::json::Json&)>;

struct ServerLogin {
  std::shared_ptr<User> user;  // null when the server gave nothing
  std::string jwt;             // empty when the server gave none
  int status = 0;              // the HTTP status of the answer
};

// POST /user/authenticate of the core server. A transport failure or an unreadable user reaches the caller.
base::async::Task<ServerLogin> authenticateOnCore(std::shared_ptr<ulvi_api::UlvicoreAccountOperations> client,
                                                  LoginParams params, UserReader readUser);

// POST /user/authenticate of the open API. A 2xx answer without a "data" object fails, as do transport
// failures and unreadable users.
base::async::Task<ServerLogin> authenticateOnOpenapi(std::shared_ptr<ulvi_api::OpenApiOperations> client,
                                                     LoginParams params, UserReader readUser);

// The reader of the application's storage and password manager.
UserReader defaultUserReader();

}  // namespace ulvi
