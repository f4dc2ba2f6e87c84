// The login screen's forgotten-password views and the two password requests of the user session store.

#include "ulvi_common/domain/store/auth/user_store_password.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::user_store_parts {

PasswordFlows::PasswordFlows(Deps deps) : deps_(std::move(deps)) {}

void PasswordFlows::showForgotPassword() {
  base::rx::action("_UserStore.showForgotPassword", [&] {
    showingForgotPassword_.set(true);
    showingResetSuccess_.set(false);
    resetEmail_.set(std::nullopt);
  });
}

void PasswordFlows::handleResetSuccess(std::string email) {
  base::rx::action("_UserStore.handleResetSuccess", [&] {
    showingForgotPassword_.set(false);
    showingResetSuccess_.set(true);
    resetEmail_.set(std::move(email));
  });
}

void PasswordFlows::showLoginForm() {
  base::rx::action("_UserStore.showLoginForm", [&] {
    showingForgotPassword_.set(false);
    showingResetSuccess_.set(false);
    showingConfirmNewPassword_.set(false);
    showingPasswordChanged_.set(false);
    resetEmail_.set(std::nullopt);
  });
}

void PasswordFlows::setSendingResetPasswordEmail(bool value) {
  base::rx::action("_UserStore.setSendingResetPasswordEmail", [&] { isSendingResetPasswordEmail_.set(value); });
}

void PasswordFlows::setPasswordChanging(bool value) {
  base::rx::action("_UserStore.setPasswordChanging", [&] { isPasswordChanging_.set(value); });
}

base::async::Task<void> PasswordFlows::resetPasswordRequest(std::string email) {
  if (!deps_.resetPasswordRequestUseCase) throw std::runtime_error("No password-reset use case");
  ResetPasswordRequestParams params;
  params.email = std::move(email);
  auto language = deps_.languageStore.get();
  params.language = language ? language->locale() : std::string("en");
  const KarvoApp* app = KarvoApp::currentApp();
  params.linkBaseUrl = app ? app->WebUrl() : std::string();
  co_await deps_.resetPasswordRequestUseCase->execute(std::move(params));
}

base::async::Task<bool> PasswordFlows::changePassword(std::string oldPassword, std::string newPassword) {
  base::rx::action("_UserStore.changePassword", [&] { passwordChangeFailedServers_.set({}); });
  try {
    if (!deps_.changePasswordUseCase) throw std::runtime_error("No password-change use case");
    ChangePasswordParams params;
    params.oldPassword = std::move(oldPassword);
    params.newPassword = std::move(newPassword);
    ChangePasswordResult result = co_await deps_.changePasswordUseCase->execute(std::move(params));
    base::rx::action("_UserStore.changePassword",
                     [&] { passwordChangeFailedServers_.set(std::move(result.failedServers)); });
  } catch (const std::exception& e) {
    Logger::instance().userError("Error in user_store", e);
    throw;
  }
  co_return true;
}

}  // namespace ulvi::user_store_parts
