#pragma once

// The sign-in form (LoginForm) and the forgotten-password form (ForgotPasswordForm) of the login page body. They
// check and collect input; the logins themselves are the login screen store's.
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ulvi {

class FieldsValidatorStore;
class FormStore;
class LoginHistoryStore;
class LoginScreenStore;
class PinAttemptLimiter;
class UserStore;

struct LoginFormParams {
  std::shared_ptr<LoginScreenStore> screen;
  UserStore* users = nullptr;
  FormStore* form = nullptr;
  FieldsValidatorStore* validator = nullptr;
  // Null: no recent-user selector.
  LoginHistoryStore* history = nullptr;
  // Null: remembered users with a PIN are asked for their password instead.
  PinAttemptLimiter* pinLimiter = nullptr;
  // On a kiosk: no recent-user selector, no remember-me (every sign-in without it).
  bool kiosk = false;
  // UserStore.showForgotPassword.
  std::function<void()> onForgotPassword{};
};

// Keys: "login_email_field", "login_password_field", "login_submit_button", "loginProgress",
// "loginRememberMe", "loginForgotPasswordButton".
std::unique_ptr<Gtk::Widget> makeLoginForm(LoginFormParams params);

struct ForgotPasswordFormParams {
  std::shared_ptr<LoginScreenStore> screen;
  UserStore* users = nullptr;
  FieldsValidatorStore* validator = nullptr;
  std::function<void()> onBack{};
  // Given the address the link went to.
  std::function<void(std::string email)> onSuccess{};
};

// Keys: "forgotPasswordEmailField", "forgotPasswordSendButton", "forgotPasswordProgress", "backToLoginButton".
std::unique_ptr<Gtk::Widget> makeForgotPasswordForm(ForgotPasswordFormParams params);

}  // namespace ulvi
