#include "ulvi_common/presentation/login/widgets/login_forms.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/spinner.h>

#include <optional>

#include "base/crypto/secure_bytes.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/presentation/login/store/login_screen_store.h"
#include "ulvi_common/presentation/login/widgets/login_footer.h"
#include "ulvi_common/presentation/login/widgets/login_text_fields.h"
#include "ulvi_common/presentation/login/widgets/pin_login_dialog.h"
#include "ulvi_common/presentation/login/widgets/user_quick_selector.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

// A progress indicator shown in place of `button` while `busy()` is true.
template <class Busy>
Gtk::Widget* busySwap(ui::Scope& scope, Gtk::Button* button, std::string_view spinnerKey, Busy busy) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* spinner = ui::named<Gtk::Spinner>(spinnerKey);
  spinner->set_no_show_all(true);
  button->set_no_show_all(true);
  button->show();
  box->pack_start(*button, Gtk::PACK_SHRINK);
  box->pack_start(*spinner, Gtk::PACK_SHRINK);
  scope.react(std::move(busy), [button, spinner](bool on) {
    button->set_visible(!on);
    spinner->set_visible(on);
    if (on) {
      spinner->start();
    } else {
      spinner->stop();
    }
  });
  return box;
}

class LoginForm final : public Gtk::Box {
 public:
  explicit LoginForm(LoginFormParams params) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), p_(std::move(params)) {
    set_name("loginForm");
    get_style_context()->add_class("form");
    UserStore& users = *p_.users;
    if (!p_.kiosk && p_.history) {
      quickSelector_ = makeUserQuickSelector(*p_.history, [this](std::string username, std::string organization) {
        onQuickSelect(std::move(username), std::move(organization)).detach();
      });
      pack_start(*quickSelector_, Gtk::PACK_SHRINK);
    }
    submit_ = ui::karvoButton("login_submit_button", "auth.login.button.sign_in", [this] { handleLogin(); });
    password_ = passwordTextField(scope_, "login_password_field", *p_.validator,
                                  {.nextFocus = submit_,
                                   .onSubmit = [this] { handleLogin(); },
                                   .onChanged = [this](std::string text) { p_.form->setPassword(std::move(text)); },
                                   .labelKey = "auth.login.field.user_password"});
    email_ = emailTextField(scope_, "login_email_field", *p_.validator,
                            {.nextFocus = password_.entry, .onSubmit = [this] { handleLogin(); }});
    pack_start(*email_.widget, Gtk::PACK_SHRINK);
    pack_start(*password_.widget, Gtk::PACK_SHRINK);
    if (!p_.kiosk) {
      auto* remember = ui::named<Gtk::CheckButton>("loginRememberMe", ui::tr("auth.login.remember_me"));
      scope_.connect(remember->signal_toggled(), [this, remember] { rememberMe_ = remember->get_active(); });
      pack_start(*remember, Gtk::PACK_SHRINK);
    }
    auto* forgot = ui::karvoTextButton("loginForgotPasswordButton", "auth.login.button.forgot_password", [this] {
      p_.validator->setEmailValid(true);
      p_.validator->setPasswordValid(true);
      email_.entry->set_text("");
      password_.entry->set_text("");
      if (p_.onForgotPassword) p_.onForgotPassword();
    });
    forgot->set_halign(Gtk::ALIGN_END);
    pack_start(*forgot, Gtk::PACK_SHRINK);
    pack_start(*busySwap(scope_, submit_, "loginProgress", [&users] { return users.isLoading(); }), Gtk::PACK_SHRINK);
    show_all();
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(email_.entry), static_cast<Gtk::Widget*>(password_.entry),
                           static_cast<Gtk::Widget*>(forgot)})
      ui::bind(scope_, w->property_sensitive(), [&users] { return !users.isLoading(); });
  }

 private:
  void handleLogin() {
    // Every rule runs, so each field shows its message.
    const bool emailOk = email_.validate();
    const bool passwordOk = password_.validate();
    if (!emailOk || !passwordOk) return;
    std::string email = trimmed(email_.entry->get_text().raw());
    std::string password = trimmed(password_.entry->get_text().raw());
    if (email.empty() || password.empty()) return;
    p_.form->setUserId(email);
    p_.form->setPassword(password);
    p_.screen->loginWithPinSetup(std::move(email), std::move(password), p_.kiosk ? false : rememberMe_).detach();
  }

  base::async::Task<void> onQuickSelect(std::string username, std::string organization) {
    auto alive = scope_.token();
    std::shared_ptr<LoginScreenStore> screen = p_.screen;
    const RememberedUserChoice choice = co_await screen->chooseRememberedUser(username, organization);
    if (!alive) co_return;  // the form went while the credentials were read
    auto* host = ui::OverlayHost::of(*this);
    switch (choice.kind) {
      case RememberedUserChoice::Kind::nothing:
        break;
      case RememberedUserChoice::Kind::badgePrompt:
        if (host) host->showSnackBar("auth.badge.insert_to_login", ui::SnackBarKind::neutral);
        break;
      case RememberedUserChoice::Kind::pinDialog:
        if (host && p_.history && p_.pinLimiter) {
          auto password = co_await showPinLoginDialog(*host, username, *p_.history, *p_.pinLimiter);
          // No member is touched from here: the login goes on even if the form went, the screen store outlives it.
          if (!password) co_return;  // cancelled, or the person chose the password
          logger().user("\U0001F510 PIN validated in LoginForm, calling onPinValidation callback");
          screen->pinLogin(username, "*", std::string(password->view())).detach();
        } else {
          fillEmail(username);
        }
        break;
      case RememberedUserChoice::Kind::fillEmail:
        fillEmail(choice.username);
        break;
      case RememberedUserChoice::Kind::directLogin:
        p_.form->setUserId(choice.username);
        p_.form->setPassword(choice.password);
        screen->directLogin(choice.username, choice.password, true).detach();
        break;
    }
  }

  void fillEmail(const std::string& username) {
    email_.entry->set_text(username);
    password_.entry->grab_focus();
  }

  LoginFormParams p_;
  std::unique_ptr<Gtk::Widget> quickSelector_;
  Gtk::Button* submit_ = nullptr;
  LoginTextField email_;
  LoginTextField password_;
  bool rememberMe_ = false;
  ui::Scope scope_;  // last
};

class ForgotPasswordForm final : public Gtk::Box {
 public:
  explicit ForgotPasswordForm(ForgotPasswordFormParams params)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), p_(std::move(params)) {
    set_name("forgotPasswordForm");
    get_style_context()->add_class("form");
    UserStore& users = *p_.users;
    // Enter in the field does nothing: no next field, no submit.
    email_ = emailTextField(scope_, "forgotPasswordEmailField", *p_.validator, {});
    pack_start(*email_.widget, Gtk::PACK_SHRINK);
    auto* send = ui::karvoButton("forgotPasswordSendButton", "auth.login.button.send_email",
                                 [this] { handleForgotPassword().detach(); });
    pack_start(
        *busySwap(scope_, send, "forgotPasswordProgress", [&users] { return users.isSendingResetPasswordEmail(); }),
        Gtk::PACK_SHRINK);
    pack_start(*backToLoginButton([this] {
      if (p_.onBack) p_.onBack();
    }),
               Gtk::PACK_SHRINK);
    show_all();
    ui::bind(scope_, email_.entry->property_sensitive(), [&users] { return !users.isLoading(); });
  }

 private:
  base::async::Task<void> handleForgotPassword() {
    if (!email_.validate()) co_return;
    auto alive = scope_.token();
    std::shared_ptr<LoginScreenStore> screen = p_.screen;
    const std::string typed = email_.entry->get_text().raw();
    const ResetLinkOutcome outcome = co_await screen->sendResetLink(typed);
    if (!alive) co_return;  // the form went while the request ran
    auto* host = ui::OverlayHost::of(*this);
    switch (outcome) {
      case ResetLinkOutcome::emailRequired:
        if (host) host->showSnackBar("auth.login.error.email_required", ui::SnackBarKind::error);
        break;
      case ResetLinkOutcome::sent:
        if (p_.onSuccess) p_.onSuccess(trimmed(typed));
        break;
      case ResetLinkOutcome::failed:
        // The typed address stays for another try.
        if (host) host->showSnackBar("auth.login.error.reset_link_failed", ui::SnackBarKind::error);
        break;
    }
  }

  ForgotPasswordFormParams p_;
  LoginTextField email_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLoginForm(LoginFormParams params) {
  return std::make_unique<LoginForm>(std::move(params));
}

std::unique_ptr<Gtk::Widget> makeForgotPasswordForm(ForgotPasswordFormParams params) {
  return std::make_unique<ForgotPasswordForm>(std::move(params));
}

}  // namespace ulvi
