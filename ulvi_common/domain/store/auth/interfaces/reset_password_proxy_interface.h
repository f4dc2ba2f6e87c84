#pragma once

// The open API server's reverse proxy to the core server's password-reset request: the way a reset request
// takes when the logistic instance is offline or refuses the direct request.

#include <string>

#include "base/async/task.h"

namespace ulvi {

struct ResetPasswordRequestParams;

class ResetPasswordProxyInterface {
 public:
  virtual ~ResetPasswordProxyInterface() = default;
  // True when the request reached the core server through the proxy; failures are passed on.
  virtual base::async::Task<bool> sendResetRequest(ResetPasswordRequestParams params) = 0;
};

}  // namespace ulvi
