#pragma once

// Saves the logged-in flag of the plain preferences. A failed save is shown as the generic "server" error and
// passed on to the caller.

#include <memory>

#include "base/async/task.h"

namespace ulvi {

class ErrorDisplayServiceInterface;
class SharedPreferenceHelper;

class SaveLoginStatusUseCase {
 public:
  // Without `errorDisplay`, the one registered in the service locator at the time of a failure, if any.
  explicit SaveLoginStatusUseCase(std::shared_ptr<SharedPreferenceHelper> preferences,
                                  std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay = nullptr);
  virtual ~SaveLoginStatusUseCase() = default;

  virtual base::async::Task<void> execute(bool isLoggedIn);

 private:
  std::shared_ptr<SharedPreferenceHelper> preferences_;
  std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay_;
};

}  // namespace ulvi
