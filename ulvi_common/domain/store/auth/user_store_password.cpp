// The login screen's forgotten-password views and the two password requests of the user session store.

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

void UserStore::showForgotPassword() {
  base::rx::action("_UserStore.showForgotPassword", [&] {
    showingForgotPassword_.set(true);
    showingResetSuccess_.set(false);
    resetEmail_.set(std::nullopt);
  });
}

void UserStore::handleResetSuccess(std::string email) {
  base::rx::action("_UserStore.handleResetSuccess", [&] {
    showingForgotPassword_.set(false);
    showingResetSuccess_.set(true);
    resetEmail_.set(std::move(email));
  });
}

void UserStore::showLoginForm() {
  base::rx::action("_UserStore.showLoginForm", [&] {
    showingForgotPassword_.set(false);
    showingResetSuccess_.set(false);
    showingConfirmNewPassword_.set(false);
    showingPasswordChanged_.set(false);
    resetEmail_.set(std::nullopt);
  });
}

void UserStore::setSendingResetPasswordEmail(bool value) {
  base::rx::action("_UserStore.setSendingResetPasswordEmail", [&] { isSendingResetPasswordEmail_.set(value); });
}

void UserStore::setPasswordChanging(bool value) {
  base::rx::action("_UserStore.setPasswordChanging", [&] { isPasswordChanging_.set(value); });
}

base::async::Task<void> UserStore::resetPasswordRequest(std::string email) {
  if (!resetPasswordRequestUseCase_) throw std::runtime_error("No password-reset use case");
  ResetPasswordRequestParams params;
  params.email = std::move(email);
  auto language = languageStore();
  params.language = language ? language->locale() : std::string("en");
  const KarvoApp* app = KarvoApp::currentApp();
  params.linkBaseUrl = app ? app->WebUrl() : std::string();
  co_await resetPasswordRequestUseCase_->execute(std::move(params));
}

base::async::Task<bool> UserStore::changePassword(std::string oldPassword, std::string newPassword) {
  base::rx::action("_UserStore.changePassword", [&] { passwordChangeFailedServers_.set({}); });
  try {
    if (!changePasswordUseCase_) throw std::runtime_error("No password-change use case");
    ChangePasswordParams params;
    params.oldPassword = std::move(oldPassword);
    params.newPassword = std::move(newPassword);
    ChangePasswordResult result = co_await changePasswordUseCase_->execute(std::move(params));
    base::rx::action("_UserStore.changePassword",
                     [&] { passwordChangeFailedServers_.set(std::move(result.failedServers)); });
  } catch (const std::exception& e) {
    Logger::instance().userError("Error in user_store", e);
    throw;
  }
  co_return true;
}

}  // namespace ulvi
