#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"

#include <exception>
#include <stdexcept>

#include "base/async/combinators.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"

namespace ulvi {

SaveLoginStatusUseCase::SaveLoginStatusUseCase(std::shared_ptr<SharedPreferenceHelper> preferences,
                                               std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay)
    : preferences_(std::move(preferences)), errorDisplay_(std::move(errorDisplay)) {}

base::async::Task<void> SaveLoginStatusUseCase::execute(bool isLoggedIn) {
  base::async::Outcome<bool> saved(
      std::make_exception_ptr(std::runtime_error("SaveLoginStatusUseCase: no preferences")));
  if (preferences_) saved = co_await base::async::settle(preferences_->saveIsLoggedIn(isLoggedIn));
  if (saved.hasValue()) co_return;
  if (auto display = di::ServiceLocator::current().givenOr(errorDisplay_)) display->showGenericError("server");
  std::rethrow_exception(saved.error());
}

}  // namespace ulvi
