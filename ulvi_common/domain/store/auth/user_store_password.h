#pragma once

// The part of UserStore behind the login screen's forgotten-password views and the two password requests
// (the reset e-mail and the change on every server holding the user). Only the store's own files and its test
// peer include this header.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::user_store_parts {

class PasswordFlows {
 public:
  struct Deps {
    std::shared_ptr<ResetPasswordRequestUseCase> resetPasswordRequestUseCase;
    std::shared_ptr<ChangePasswordUseCase> changePasswordUseCase;
    Collaborator<LanguageStoreInterface> languageStore;
  };

  explicit PasswordFlows(Deps deps);
  PasswordFlows(const PasswordFlows&) = delete;
  PasswordFlows& operator=(const PasswordFlows&) = delete;

  void showForgotPassword();
  void handleResetSuccess(std::string email);
  void showLoginForm();
  void setSendingResetPasswordEmail(bool value);
  void setPasswordChanging(bool value);
  base::async::Task<void> resetPasswordRequest(std::string email);
  base::async::Task<bool> changePassword(std::string oldPassword, std::string newPassword);

 private:
  friend class ulvi::UserStore;

  Deps deps_;
  base::rx::Observable<bool> showingForgotPassword_{false, "_UserStore.showingForgotPassword"};
  base::rx::Observable<bool> showingResetSuccess_{false, "_UserStore.showingResetSuccess"};
  base::rx::Observable<bool> showingConfirmNewPassword_{false, "_UserStore.showingConfirmNewPassword"};
  base::rx::Observable<bool> showingPasswordChanged_{false, "_UserStore.showingPasswordChanged"};
  base::rx::Observable<bool> isSendingResetPasswordEmail_{false, "_UserStore.isSendingResetPasswordEmail"};
  base::rx::Observable<bool> isPasswordConfirming_{false, "_UserStore.isPasswordConfirming"};
  base::rx::Observable<bool> isPasswordChanging_{false, "_UserStore.isPasswordChanging"};
  base::rx::Observable<std::vector<std::string>> passwordChangeFailedServers_{std::vector<std::string>{},
                                                                              "_UserStore.passwordChangeFailedServers"};
  base::rx::Observable<std::optional<std::string>> resetEmail_{std::nullopt, "_UserStore.resetEmail"};
  base::rx::Observable<std::optional<std::string>> resetPasswordToken_{std::nullopt, "_UserStore.resetPasswordToken"};
};

}  // namespace ulvi::user_store_parts
