/*
 * Runs the login screen's sign-ins as coroutines. The password and badge paths check the
 * credentials, show the overlay, log in, wait and navigate; the PIN path has no separate check and
 * leaves navigation to onSyncComplete(). The newest attempt is kept in attempt_, and both routes
 * to navigation pass through navigateOnce(), whose flag lets one of them through. A login that
 * throws or ends without a session hides the overlay and shows one shared error. disposed_ is read
 * again after waits, since dispose() can run while a handler is suspended.
 */
#include "ulvi_common/presentation/login/store/login_screen_store.h"

#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {

using base::async::Task;

LoginScreenStore::LoginScreenStore(LoginScreenDeps deps) : deps_(std::move(deps)) {}

LoginScreenStore::~LoginScreenStore() = default;

base::async::Scheduler& LoginScreenStore::scheduler() const {
  return deps_.scheduler ? *deps_.scheduler : base::async::Scheduler::current();
}

// Running coroutines are not cancelled: they hold the store through shared_from_this() and see
// disposed_ when they resume.
void LoginScreenStore::dispose() {
  disposed_ = true;
  tapTimers_.clear();
}

void LoginScreenStore::setOverlay(bool shown) {
  base::rx::action("_LoginScreenState.setShowSyncOverlay", [&] { showSyncOverlay_.set(shown); });
}

// Silent after dispose(), so callers need no check of their own.
void LoginScreenStore::showAuthenticationError() {
  if (!disposed_ && deps_.popup) deps_.popup->showError(std::string(kAuthenticationFailed));
}

Task<void> LoginScreenStore::loginWithPinSetup(std::string username, std::string password, bool rememberMe) {
  // Keeps the store alive while the coroutine is suspended, even if the view drops its reference.
  // passwordLogin() takes no such hold itself and relies on its caller's.
  auto self = shared_from_this();
  co_await passwordLogin(std::move(username), std::move(password), rememberMe, false);
}

Task<void> LoginScreenStore::directLogin(std::string username, std::string password, bool rememberMe) {
  auto self = shared_from_this();
  co_await passwordLogin(std::move(username), std::move(password), rememberMe, true);
}

// `direct` changes only the log suffix; both callers get the same steps.
Task<void> LoginScreenStore::passwordLogin(std::string username, std::string password, bool rememberMe, bool direct) {
  const std::string suffix = direct ? " (direct login)" : "";
  auto& log = logger();
  try {
    if (deps_.hideKeyboard) deps_.hideKeyboard();
    log.user("LoginScreen: checking credentials for " + username + " (password of " + std::to_string(password.size()) +
             " characters)" + suffix);
    const std::shared_ptr<User> checked = co_await deps_.users->checkCredentials(username, password);
    // A null user means refused. The overlay is not up yet, so only the error is shown; an
    // exception goes to the catch below instead.
    if (!checked) {
      log.user("LoginScreen: credentials refused for " + username + suffix);
      showAuthenticationError();
      co_return;
    }
    // The offers get the account's own name where it has one, while the login below still uses the
    // name as typed.
    const std::string account = checked->username().value_or(username);
    // The offers are awaited before the overlay goes up, and the login starts once they have
    // finished.
    if (rememberMe && !disposed_ && deps_.offerSetup) co_await deps_.offerSetup(account, username, password);
    // Kept in a local as well: a newer login may replace attempt_ while this one waits, and the
    // local still points to this login's own flag.
    auto attempt = std::make_shared<Attempt>();
    if (!disposed_) {
      attempt_ = attempt;
      setOverlay(true);
    }
    co_await deps_.users->login(username, password, "*");
    if (deps_.users->isLoggedIn()) {
      log.user("LoginScreen: logged in as " + username + suffix);
      if (deps_.markLoggedIn) deps_.markLoggedIn();
      // If the overlay completes after 400 ms, onSyncComplete() has already set the attempt's flag
      // and the call after this 1000 ms wait does nothing. If it has not completed by then, this
      // call navigates and a later completion no longer does.
      co_await base::async::delay(kNavigateDelay, {}, scheduler());
      if (!disposed_) co_await navigateOnce(attempt);
      co_return;
    }
    log.user("LoginScreen: login ended without a session for " + username + suffix);
  } catch (const std::exception& e) {
    log.userError("LoginScreen: login failed" + suffix, LogError(e));
  }
  // Reached after an exception or a login without a session; the successful path has returned
  // above.
  if (!disposed_) setOverlay(false);
  showAuthenticationError();
}

// Unlike the other logins this one skips checkCredentials() and passes organizationLabel where
// they pass "*".
Task<void> LoginScreenStore::pinLogin(std::string username, std::string organizationLabel, std::string password) {
  auto self = shared_from_this();
  auto& log = logger();
  try {
    std::string loginName = username;
    if (deps_.history) {
      const auto credentials = co_await deps_.history->getStoredCredentials(username);
      // A stored, non-empty e-mail replaces the user name for the login. Without a history, a
      // record or an e-mail, the name passed in is used.
      if (credentials) {
        auto email = credentials->find("email");
        if (email != credentials->end() && !email->second.empty()) loginName = email->second;
      }
    }
    if (!disposed_) {
      // Must exist before the overlay can complete: onSyncComplete() navigates only for the
      // attempt it finds in attempt_, and nothing in this method navigates.
      attempt_ = std::make_shared<Attempt>();
      setOverlay(true);
    }
    smartPrint("LoginScreen: PIN login as " + loginName + "@" + organizationLabel + " (password of " +
               std::to_string(password.size()) + " characters)");
    co_await deps_.users->login(loginName, password, organizationLabel);
    if (deps_.users->isLoggedIn()) {
      const std::shared_ptr<User> user = deps_.users->user();
      if (deps_.history && user) {
        LoginHistoryStore::LoginFlags flags;
        flags.hasPin = true;
        co_await deps_.history->recordLogin(*user, flags);
      }
      // The overlay's completion hides it and navigates.
      co_return;
    }
    log.user("LoginScreen: PIN login ended without a session for " + loginName);
  } catch (const std::exception& e) {
    log.userError("LoginScreen: PIN login failed", LogError(e));
  }
  if (!disposed_) setOverlay(false);
  showAuthenticationError();
}

Task<void> LoginScreenStore::badgeLogin(std::string username, std::string password, bool) {
  auto self = shared_from_this();
  if (disposed_) co_return;
  auto& log = logger();
  try {
    if (deps_.hideKeyboard) deps_.hideKeyboard();
    const std::shared_ptr<User> checked = co_await deps_.users->checkCredentials(username, password);
    if (!checked) {
      showAuthenticationError();
      co_return;
    }
    // Unlike passwordLogin(), a screen that goes during the check ends the badge login here,
    // before login() is called.
    if (disposed_) co_return;
    auto attempt = std::make_shared<Attempt>();
    attempt_ = attempt;
    setOverlay(true);
    co_await deps_.users->login(username, password, "*");
    if (deps_.users->isLoggedIn()) {
      log.user("LoginScreen: badge login as " + username);
      if (deps_.markLoggedIn) deps_.markLoggedIn();
      co_await base::async::delay(kNavigateDelay, {}, scheduler());
      if (!disposed_) co_await navigateOnce(attempt);
      co_return;
    }
  } catch (const std::exception& e) {
    log.userError("LoginScreen: badge login failed", LogError(e));
  }
  if (!disposed_) setOverlay(false);
  showAuthenticationError();
}

void LoginScreenStore::onSyncComplete() {
  if (disposed_) return;
  auto attempt = attempt_;
  setOverlay(false);
  // Detached because this is a plain callback with nothing to await it; navigateOnce() holds the
  // store itself. Without an attempt the overlay just goes.
  if (attempt) navigateOnce(std::move(attempt)).detach();
}

Task<void> LoginScreenStore::navigateOnce(std::shared_ptr<Attempt> attempt) {
  auto self = shared_from_this();
  if (!attempt || attempt->navigated) co_return;
  // Set before the wait below, so a second caller arriving while the destination is being read
  // finds it set and returns.
  attempt->navigated = true;
  co_await navigateAfterLogin();
}

Task<void> LoginScreenStore::navigateAfterLogin() {
  auto self = shared_from_this();
  std::optional<std::string> destination;
  bool failed = false;
  try {
    if (deps_.takeDestination) destination = co_await deps_.takeDestination();
  } catch (const std::exception& e) {
    failed = true;
    logger().userError("LoginScreen: reading the destination after login failed", LogError(e));
  }
  if (disposed_ || !deps_.navigate) co_return;
  // A stored "/orders" is followed as it is. A missing or empty value leads to "/home" unless
  // isKarvoAdmin() holds. A failed read leads to "/home" for administrators too.
  if (!failed && destination && !destination->empty()) {
    deps_.navigate(*destination);
  } else if (failed || !deps_.users->isKarvoAdmin()) {
    // The maker's administrators are routed by the root view's login reaction.
    deps_.navigate("/home");
  }
}

Task<ResetLinkOutcome> LoginScreenStore::sendResetLink(std::string typedEmail) {
  auto self = shared_from_this();
  const std::string email = trimmed(typedEmail);
  if (email.empty()) co_return ResetLinkOutcome::emailRequired;
  // A std::exception from the request is caught below, so the flag set here is cleared on failure
  // as on success. An empty address has returned before it is set.
  deps_.users->setSendingResetPasswordEmail(true);
  bool sent = false;
  try {
    co_await deps_.users->resetPasswordRequest(email);
    sent = true;
  } catch (const std::exception& e) {
    logger().userError("LoginScreen: password reset request failed", LogError(e));
  }
  deps_.users->setSendingResetPasswordEmail(false);
  co_return sent ? ResetLinkOutcome::sent : ResetLinkOutcome::failed;
}

Task<RememberedUserChoice> LoginScreenStore::chooseRememberedUser(std::string username, std::string organizationLabel) {
  auto self = shared_from_this();
  auto& log = logger();
  RememberedUserChoice choice;
  choice.username = username;
  log.user("UserQuickSelector: User selected - " + username + "@" + organizationLabel);
  if (!deps_.history) co_return choice;
  auto credentials = co_await deps_.history->getStoredCredentials(username);
  // Fallback, tried only when the first lookup finds no record.
  if (!credentials) credentials = co_await deps_.history->getStoredCredentialsByUsername(username);
  log.user(std::string("UserQuickSelector: Credentials found: ") + (credentials ? "true" : "false"));
  if (!credentials) {
    log.user("UserQuickSelector: No credentials found for " + username);
    co_return choice;
  }
  // A missing key reads as an empty string, so absent and empty values are treated alike.
  auto value = [&](const char* key) {
    auto it = credentials->find(key);
    return it == credentials->end() ? std::string() : it->second;
  };
  // The order of the checks decides: a record with isBadge "true" asks for the badge even if it
  // also holds a password.
  if (value("isBadge") == "true") {
    log.user("UserQuickSelector: Badge user, prompting to insert badge");
    choice.kind = RememberedUserChoice::Kind::badgePrompt;
    co_return choice;
  }
  // The key's presence is enough, whatever its value; a plain password in the same record is then
  // not looked at.
  const bool encrypted = credentials->count("encryptedPassword") > 0;
  log.user(std::string("UserQuickSelector: Has encrypted password: ") + (encrypted ? "true" : "false"));
  if (encrypted) {
    log.user("UserQuickSelector: Showing PIN dialog for encrypted credentials");
    choice.kind = RememberedUserChoice::Kind::pinDialog;
    co_return choice;
  }
  const std::string password = value("password");
  if (password.empty()) {
    // Logging in with an empty password would only fail: let the person type it.
    log.user("UserQuickSelector: No usable password stored for " + username + ", asking for it");
    choice.kind = RememberedUserChoice::Kind::fillEmail;
    co_return choice;
  }
  log.user("UserQuickSelector: No encryption, doing direct login for " + username);
  choice.kind = RememberedUserChoice::Kind::directLogin;
  const std::string stored = value("username");
  // The name stored beside the password is preferred to the one passed in, which serves only when
  // none is stored.
  choice.username = stored.empty() ? username : stored;
  choice.password = password;
  co_return choice;
}

void LoginScreenStore::versionTap() {
  if (disposed_) return;
  const int count = versionTapCount_.peek() + 1;
  // Taps one to six are counted below. The seventh sets the count back to 0, so the next series
  // starts afresh, and it starts no timer.
  if (count >= kVersionTaps) {
    base::rx::action("_LoginScreenState.versionTap", [&] { versionTapCount_.set(0); });
    if (deps_.showDebugOverlay) deps_.showDebugOverlay();
    return;
  }
  base::rx::action("_LoginScreenState.versionTap", [&] { versionTapCount_.set(count); });
  // A weak reference, so that a pending timer does not keep the store alive.
  std::weak_ptr<LoginScreenStore> weak = weak_from_this();
  // Each tap starts its own timer, and later taps do not stop it. Taps at 0, 1 and 2 s bring the
  // count to 3, then the first timer sets it back to 0 at 3 s.
  tapTimers_.push_back(scheduler().after(kVersionTapWindow, [weak] {
    auto self = weak.lock();
    if (!self || self->disposed_ || self->versionTapCount_.peek() <= 0) return;
    base::rx::action("_LoginScreenState.versionTapReset", [&] { self->versionTapCount_.set(0); });
  }));
}

}  // namespace ulvi
