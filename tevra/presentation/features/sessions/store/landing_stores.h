#pragma once

// The two public landing pages of the e-mailed links, without GTK: the invitation page (check the token, choose
// the language, enter names and a password, accept) and the password-reset page (check the token on the server
// its letter names, type the new password twice, set it). Each page owns its store; the store owns the
// delayed navigations, so closing the page cancels them. Tokens and passwords never reach a log line, a usage
// event or the popups.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/user/models/invitation_models.h"
#include "ulvi_common/domain/usecase/user/models/reset_password_models.h"

namespace base::sys {
class Environment;
}
namespace ulvi {
class PopupStore;
}

namespace tevra::presentation::features::sessions {

// What both pages need of the application.
struct LandingServices {
  // The router: "/" and "/login". It may close the page, so it should navigate on a later turn.
  std::function<void(const std::string& location)> navigate;
  // A translation key's text in the interface language; default: the key.
  std::function<std::string(std::string_view key)> translate;
  // The page's own popups; default: a fresh store on the scheduler.
  std::shared_ptr<ulvi::PopupStore> popups;
  base::async::Scheduler* scheduler = nullptr;  // default: Scheduler::current()
};

// The platform's language code from LANGUAGE, LC_ALL, LC_MESSAGES and LANG (the first set, not empty),
// lower-cased, without territory, encoding or modifier ("fr_BE.UTF-8" → "fr"); empty when none is set.
std::string platformLanguage(const base::sys::Environment& environment);

class InvitationLandingStore {
 public:
  static constexpr base::async::Millis kLeaveDelay{5000};
  static constexpr base::async::Millis kLanguageSettle{100};

  struct Services : LandingServices {
    std::function<base::async::Task<ulvi::usecase::CheckInvitationResult>(ulvi::usecase::CheckInvitationParams)> check;
    std::function<base::async::Task<ulvi::usecase::AcceptInvitationResult>(ulvi::usecase::AcceptInvitationParams)>
        accept;
    // LanguageStore.changeLanguage.
    std::function<base::async::Task<void>(std::string code)> changeLanguage;
    const base::sys::Environment* environment = nullptr;  // default: Environment::current()
  };

  struct Form {
    std::string firstName;
    std::string lastName;
    std::string password;
    std::string confirmation;
  };
  // The translation key of each refused field.
  struct FieldErrors {
    std::optional<std::string> firstName, lastName, language, password, confirmation;
    bool any() const { return firstName || lastName || language || password || confirmation; }
  };

  InvitationLandingStore(std::optional<std::string> token, Services services);
  ~InvitationLandingStore();
  InvitationLandingStore(const InvitationLandingStore&) = delete;
  InvitationLandingStore& operator=(const InvitationLandingStore&) = delete;

  // The page opened: the platform language, then the token check (not awaited).
  void open();

  // Tracked reads.
  const std::string& selectedLanguage() const { return selectedLanguage_.get(); }
  bool processing() const { return processing_.get(); }
  bool tokenValid() const { return tokenValid_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  const std::optional<ulvi::usecase::InvitationInfo>& details() const { return details_.get(); }
  const std::shared_ptr<ulvi::PopupStore>& popupStore() const { return services_.popups; }

  // Either language selector.
  void chooseLanguage(std::string code);
  // The rules, on the text as typed.
  static FieldErrors validate(const Form& form, const std::string& language);
  // The accept button: the refused fields (nothing sent), else none and the acceptance runs to its end.
  base::async::Task<FieldErrors> accept(Form form);
  // The sign-in button.
  void signIn();

 private:
  base::async::Task<void> validateToken();
  void fail(std::string message);
  void showError();
  std::string tr(std::string_view key) const;

  std::optional<std::string> token_;
  Services services_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<std::string> selectedLanguage_{"en", "_InvitationLandingPageState.selectedLanguage"};
  base::rx::Observable<bool> processing_{false, "_InvitationLandingPageState.isProcessing"};
  base::rx::Observable<bool> tokenValid_{false, "_InvitationLandingPageState.isTokenValid"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt,
                                                                 "_InvitationLandingPageState.errorMessage"};
  base::rx::Observable<std::optional<ulvi::usecase::InvitationInfo>> details_{
      std::nullopt, "_InvitationLandingPageState.invitationDetails"};
  base::async::TimerHandle leave_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class ResetPasswordLandingStore {
 public:
  static constexpr base::async::Millis kLeaveAfterRefusal{50000};
  static constexpr base::async::Millis kLeaveAfterSuccess{2000};
  static constexpr const char* kScreenName = "reset_password_landing_page";

  // The usage events of the page (EventTrackingMixin); each empty hook sends nothing.
  struct Tracking {
    std::function<void(std::string screen)> open;
    std::function<void()> close;
    std::function<void(std::string button)> buttonClick;
    std::function<void(std::string type, std::string message)> error;
  };
  struct Services : LandingServices {
    std::function<base::async::Task<ulvi::usecase::CheckResetPasswordResult>(ulvi::usecase::CheckResetPasswordParams)>
        check;
    std::function<base::async::Task<ulvi::usecase::ResetPasswordExecResult>(ulvi::usecase::ResetPasswordExecParams)>
        reset;
    Tracking tracking;
  };

  struct Form {
    std::string password;
    std::string confirmation;
  };
  // Literal texts of the refused fields.
  struct FieldErrors {
    std::optional<std::string> password, confirmation;
    bool any() const { return password || confirmation; }
  };

  ResetPasswordLandingStore(std::optional<std::string> token, std::optional<std::string> instance, Services services);
  ~ResetPasswordLandingStore();
  ResetPasswordLandingStore(const ResetPasswordLandingStore&) = delete;
  ResetPasswordLandingStore& operator=(const ResetPasswordLandingStore&) = delete;

  // The page opened: usage tracking, then the one token check of this opening (not awaited).
  void open();

  // Tracked reads. The outcome is none while the check runs.
  const std::optional<ulvi::usecase::ResetPasswordValidationResult>& validation() const { return validation_.get(); }
  bool processing() const { return processing_.get(); }
  bool newPasswordRevealed() const { return newRevealed_.get(); }
  bool confirmationRevealed() const { return confirmationRevealed_.get(); }
  const std::shared_ptr<ulvi::PopupStore>& popupStore() const { return services_.popups; }

  void toggleNewPasswordRevealed();
  void toggleConfirmationRevealed();
  static FieldErrors validate(const Form& form);
  // The reset button: the refused fields (nothing sent), else none and the reset runs to its end.
  base::async::Task<FieldErrors> reset(Form form);
  // The sign-in button.
  void signIn();

 private:
  base::async::Task<void> validateToken();
  void showError(std::optional<std::string> message);
  std::string tr(std::string_view key) const;

  std::optional<std::string> token_;
  std::optional<std::string> instance_;
  Services services_;
  base::async::Scheduler& scheduler_;
  bool opened_ = false;
  base::rx::Observable<std::optional<ulvi::usecase::ResetPasswordValidationResult>> validation_{
      std::nullopt, "_ResetPasswordLandingPageState.tokenValidation"};
  base::rx::Observable<bool> processing_{false, "_ResetPasswordLandingPageState.isProcessing"};
  base::rx::Observable<bool> newRevealed_{false, "_ResetPasswordLandingPageState.showNewPassword"};
  base::rx::Observable<bool> confirmationRevealed_{false, "_ResetPasswordLandingPageState.showConfirmPassword"};
  std::optional<std::string> errorMessage_;
  base::async::TimerHandle leave_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tevra::presentation::features::sessions
