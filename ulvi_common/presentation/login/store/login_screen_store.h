#pragma once

// The login screen's state and handlers, headless: the password sign-in (credential check, the set-up offers,
// the synchronisation overlay, the login), the login with a remembered user's stored credentials, the login after
// a PIN, the badge login handed over by the badge service, the forgotten-password request, the choice of a
// remembered user, where to go after a login, and the hidden version taps. The screen's view owns it (shared, so
// a handler that outlives the view keeps it) and calls dispose() when it goes: from then on a handler finishes
// its login but shows nothing and navigates nowhere.
//
// Navigation after a login runs once per attempt: the overlay's completion and the 1 s wait after the login both
// ask, the first one goes. Loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {

class LoginHistoryStore;
class PopupStore;
class UserStore;

struct LoginScreenDeps {
  UserStore* users = nullptr;
  // Null: no remembered users.
  LoginHistoryStore* history = nullptr;
  // The screen's error banners.
  PopupStore* popup = nullptr;
  // Reads "destination_url_after_login" and removes it when it held a value; may throw.
  std::function<base::async::Task<std::optional<std::string>>()> takeDestination{};
  // Sets the preference "isLoggedIn" to true, not awaited.
  std::function<void()> markLoggedIn{};
  std::function<void(std::string location)> navigate{};
  // After a password check with remember-me: the PIN offer on desktops, then the pattern offer on kiosks. Given
  // the account name, the typed user name and the password.
  std::function<base::async::Task<void>(std::string account, std::string username, std::string password)> offerSetup{};
  std::function<void()> hideKeyboard{};
  std::function<void()> showDebugOverlay{};
  base::async::Scheduler* scheduler = nullptr;  // default Scheduler::current()
};

// What choosing a remembered user leads to.
struct RememberedUserChoice {
  enum class Kind {
    nothing,      // no credentials kept: nothing happens
    badgePrompt,  // the badge unlocks them: ask for it
    pinDialog,    // the password is kept under a PIN
    fillEmail,    // no usable password: the e-mail goes into the field, the focus to the password
    directLogin,  // a stored password: log in with it (directLogin)
  };
  Kind kind = Kind::nothing;
  std::string username;
  std::string password;  // directLogin only
};

enum class ResetLinkOutcome { emailRequired, sent, failed };

class LoginScreenStore : public std::enable_shared_from_this<LoginScreenStore> {
 public:
  static constexpr base::async::Millis kNavigateDelay{1000};
  static constexpr base::async::Millis kVersionTapWindow{3000};
  static constexpr int kVersionTaps = 7;
  static constexpr std::string_view kAuthenticationFailed = "auth.login.error.authentication_failed";

  explicit LoginScreenStore(LoginScreenDeps deps);
  ~LoginScreenStore();
  LoginScreenStore(const LoginScreenStore&) = delete;
  LoginScreenStore& operator=(const LoginScreenStore&) = delete;

  // Tracked reads.
  bool showSyncOverlay() const { return showSyncOverlay_.get(); }
  int versionTapCount() const { return versionTapCount_.get(); }
  bool isDisposed() const { return disposed_; }

  // The sign-in form's handler (the form checked its fields): e-mail or user name, password, remember-me.
  base::async::Task<void> loginWithPinSetup(std::string username, std::string password, bool rememberMe);
  // A remembered user's stored credentials: the same without the set-up offers' form check.
  base::async::Task<void> directLogin(std::string username, std::string password, bool rememberMe);
  // After the PIN dialog decrypted the stored password.
  base::async::Task<void> pinLogin(std::string username, std::string organizationLabel, std::string password);
  // The badge service's hand-over while the screen is shown; the flag is not used.
  base::async::Task<void> badgeLogin(std::string username, std::string password, bool unused);
  // The synchronisation overlay finished: it goes, and the attempt navigates if it has not yet.
  void onSyncComplete();
  // Where to go after a login (the stored destination, else "/home"; nowhere for the maker's administrators).
  base::async::Task<void> navigateAfterLogin();

  // The forgotten-password form's request with the typed address (trimmed here).
  base::async::Task<ResetLinkOutcome> sendResetLink(std::string typedEmail);
  // A tile of the quick selector. Never fails.
  base::async::Task<RememberedUserChoice> chooseRememberedUser(std::string username, std::string organizationLabel);

  void versionTap();
  // The view went: timers stop, nothing more is shown or navigated.
  void dispose();

 private:
  struct Attempt {
    bool navigated = false;
  };
  base::async::Task<void> passwordLogin(std::string username, std::string password, bool rememberMe, bool direct);
  base::async::Task<void> navigateOnce(std::shared_ptr<Attempt> attempt);
  void setOverlay(bool shown);
  void showAuthenticationError();
  base::async::Scheduler& scheduler() const;

  LoginScreenDeps deps_;
  bool disposed_ = false;
  std::shared_ptr<Attempt> attempt_;
  std::vector<base::async::TimerHandle> tapTimers_;
  base::rx::Observable<bool> showSyncOverlay_{false, "_LoginScreenState.showSyncOverlay"};
  base::rx::Observable<int> versionTapCount_{0, "_LoginScreenState.versionTapCount"};
};

}  // namespace ulvi
