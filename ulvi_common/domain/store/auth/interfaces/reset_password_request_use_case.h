#pragma once

// Asks the core server (or the open API's reverse proxy) to e-mail a password-reset link.

#include <string>

#include "base/async/task.h"

namespace ulvi {

struct ResetPasswordRequestParams {
  std::string email;
  // The UI language code.
  std::string language;
  // The prefix of the link the e-mail carries (the edition's web base URL).
  std::string linkBaseUrl;
};

class ResetPasswordRequestUseCase {
 public:
  virtual ~ResetPasswordRequestUseCase() = default;
  // Fails (after showing the generic "server" error) when no way reached a server.
  virtual base::async::Task<void> execute(ResetPasswordRequestParams params) = 0;
};

}  // namespace ulvi
