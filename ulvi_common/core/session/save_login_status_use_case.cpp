/*
 * Stores the login flag through the preferences helper. When that fails, it shows a generic error
 * and then passes the same exception on to whoever awaits the task.
 */
#include "ulvi_common/core/session/save_login_status_use_case.h"

#include <exception>
#include <stdexcept>

#include "ulvi_common/core/session/interfaces/error_display_service_interface.h"
#include "ulvi_common/data/auth/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {

SaveLoginStatusUseCase::SaveLoginStatusUseCase(std::shared_ptr<SharedPreferenceHelper> preferences,
                                               std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay)
    : preferences_(std::move(preferences)), errorDisplay_(std::move(errorDisplay)) {}

base::async::Task<void> SaveLoginStatusUseCase::execute(bool isLoggedIn) {
  std::exception_ptr failure;
  try {
    // Absent preferences take the same path as a failed save, so they are shown and rethrown too.
    if (!preferences_) throw std::runtime_error("SaveLoginStatusUseCase: no preferences");
    co_await preferences_->saveIsLoggedIn(isLoggedIn);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // The locator is asked only after a failure and only when no display was injected. With neither,
  // the exception still reaches the caller.
  auto display = errorDisplay_;
  if (!display) {
    auto& locator = di::ServiceLocator::current();
    if (locator.isRegistered<ErrorDisplayServiceInterface>()) display = locator.get<ErrorDisplayServiceInterface>();
  }
  if (display) display->showGenericError("server");
  std::rethrow_exception(failure);
}

}  // namespace ulvi
