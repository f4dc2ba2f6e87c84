/*
 * Moves the screen between drawing, password and set-up by guarded changes to observables. A drawn
 * pattern either signs in or raises the failure count held in the store; the last permitted
 * failure leads to the password form, and a password login there opens set-up, which ends by
 * saving or skipping. loading_ turns away new drawings and passwords while one is being handled,
 * and badge_ does the same for badge logins. Coroutines that use members after a co_await copy
 * alive_ beforehand and check it on resuming, because the destructor sets it to false and no
 * member may be touched after that.
 */
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"

#include <exception>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/badge_login.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

namespace {

User patternUserNamed(const std::string& username) {
  base::json::Json data = base::json::Json::object();
  data["username"] = username;
  return User::fromJson(data);
}

// Text of nothing but blanks gives an empty string, which handlePasswordLogin treats as a missing
// password.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

PatternLoginFlow::PatternLoginFlow(std::string username, std::string organizationLabel, PatternLoginDeps deps,
                                   PatternLoginCallbacks callbacks)
    : username_(std::move(username)),
      organizationLabel_(std::move(organizationLabel)),
      deps_(std::move(deps)),
      callbacks_(std::move(callbacks)),
      scheduler_(deps_.scheduler ? *deps_.scheduler : base::async::Scheduler::current()) {
  // The selected record is built from the constructor's arguments alone; hasPattern is set without
  // asking the history.
  UserLoginRecord selected;
  selected.username = username_;
  selected.organizationLabel = organizationLabel_;
  selected.hasPattern = true;
  deps_.store->setSelectedUser(selected);
  hasReader_ = deps_.reader && deps_.reader->hasReader();
  if (!hasReader_) return;
  // An insertion that arrives during another login, or while the process-wide badge login is busy,
  // is dropped and not queued, so one card is not handled twice. The detached coroutine may still
  // be suspended when the flow is destroyed, which is why it needs alive_.
  badgeSubscription_ = deps_.reader->listenForInsertions([this](const std::string& uid) {
    if (badge_.peek() || loading_.peek()) return;
    if (deps_.badgeServiceBusy && deps_.badgeServiceBusy()) return;
    handleBadgeInserted(uid).detach();
  });
}

PatternLoginFlow::~PatternLoginFlow() {
  *alive_ = false;
  // The callbacks behind these handles capture this and do not look at alive_, so they must not
  // run once the destructor is done.
  badgeSubscription_.cancel();
  lockout_.cancel();
  focusTimer_.cancel();
  successTimer_.cancel();
  wipe(verifiedPassword_);
}

std::string PatternLoginFlow::tr(const std::string& key) const { return deps_.translate ? deps_.translate(key) : key; }

void PatternLoginFlow::setStatus(std::string key, std::map<std::string, std::string> params) {
  status_.set(PinMessage{std::move(key), std::move(params)});
}

void PatternLoginFlow::message(PinMessage m) {
  if (callbacks_.onMessage) callbacks_.onMessage(m);
}

int PatternLoginFlow::failedAttempts() const { return deps_.store->patternFailures(username_); }

std::string PatternLoginFlow::setupMessageKey() const {
  // The mismatch is tested first because the first pattern is kept after one; in the other order
  // the confirm text would hide it.
  if (mismatch_.get()) return "auth.pattern.setup.patterns_dont_match_retry";
  if (!firstPattern_.get()) return "auth.pattern.setup.draw_new_pattern";
  return "auth.pattern.setup.confirm_pattern";
}

Task<void> PatternLoginFlow::handlePatternComplete(std::vector<int> dots) {
  if (loading_.peek()) co_return;
  auto alive = alive_;
  base::rx::action("PatternLoginScreen.verifyPattern", [&] {
    loading_.set(true);
    setStatus("auth.pattern.verifying_pattern");
  });
  bool ok = false;
  try {
    ok = co_await deps_.store->loginWithPatternForUser(std::move(dots), username_, organizationLabel_);
    if (!*alive) co_return;
    if (ok) {
      // loading_ is left true on success, so further drawings, password logins and cancel are
      // ignored while the owner reacts to onLoginSuccess.
      base::rx::action("PatternLoginScreen.patternAccepted", [&] { setStatus("tevra.login_successful"); });
      deps_.store->setPatternFailures(username_, 0);
      if (callbacks_.onLoginSuccess) callbacks_.onLoginSuccess();
      co_return;
    }
  } catch (...) {
    if (!*alive) co_return;
    // An exception adds no failure; only a false result counts as a wrong pattern.
    base::rx::action("PatternLoginScreen.patternError", [&] {
      setStatus("tevra.login_error");
      loading_.set(false);
    });
    co_return;
  }
  // With kMaxAttempts at 6, a stored count of 2 becomes 3 and the status shows 3 tries left; a
  // stored count of 5 becomes 6 and goes on to the password form.
  const int failures = failedAttempts() + 1;
  deps_.store->setPatternFailures(username_, failures);
  if (failures < kMaxAttempts) {
    base::rx::action("PatternLoginScreen.patternRefused", [&] {
      setStatus("auth.pattern.incorrect_attempts_remaining", {{"count", std::to_string(kMaxAttempts - failures)}});
      loading_.set(false);
    });
    co_return;
  }
  base::rx::action("PatternLoginScreen.tooManyAttempts", [&] {
    setStatus("auth.pattern.too_many_attempts");
    loading_.set(false);
  });
  // The password form waits for kLockoutDelay so that the status just set can be read first.
  lockout_ = scheduler_.after(kLockoutDelay, [this] { switchToPasswordForm(); });
}

void PatternLoginFlow::switchToPasswordForm() {
  base::rx::action("PatternLoginScreen.switchToPasswordForm", [&] { passwordForm_.set(true); });
  deps_.store->setError(std::nullopt);
  // A counter lets a repeated request show as a new value, which a flag already set to true could
  // not.
  focusTimer_ = scheduler_.after(kFocusDelay, [this] { focus_.set(focus_.peek() + 1); });
}

void PatternLoginFlow::switchToPatternForm() {
  if (callbacks_.hideKeyboard) callbacks_.hideKeyboard();
  // A lockout timer still pending would bring the password form back after the user had returned
  // to the pattern.
  lockout_.cancel();
  base::rx::action("PatternLoginScreen.switchToPatternForm", [&] {
    passwordForm_.set(false);
    passwordError_.set(std::nullopt);
    setStatus("auth.pattern.draw.draw_login");
  });
  deps_.store->setError(std::nullopt);
}

Task<void> PatternLoginFlow::handlePasswordLogin(std::string typed) {
  if (loading_.peek() || !passwordForm_.peek() || setupMode_.peek()) co_return;
  std::string password = trimmed(typed);
  // The trimmed copy is the one used from here on, and each later exit has to wipe it or move it
  // into verifiedPassword_.
  wipe(typed);
  if (password.empty()) {
    passwordError_.set("auth.login.error.field_required");
    co_return;
  }
  auto alive = alive_;
  base::rx::action("PatternLoginScreen.passwordLogin", [&] {
    passwordError_.set(std::nullopt);
    loading_.set(true);
  });
  deps_.store->setError(std::nullopt);
  try {
    co_await deps_.session->login(username_, password, organizationLabel_);
    if (!*alive) {
      wipe(password);
      co_return;
    }
    // A login that returns normally may still have been refused, so isLoggedIn decides. An
    // exception, including one from saveCredentials, ends in the connection_failed message
    // instead.
    if (deps_.session->isLoggedIn()) {
      co_await deps_.history->saveCredentials(patternUserNamed(username_), password, organizationLabel_);
      if (!*alive) {
        wipe(password);
        co_return;
      }
      deps_.store->setPatternFailures(username_, 0);
      // An earlier password is wiped before the move replaces it, since assignment does not
      // promise to clear the old characters.
      wipe(verifiedPassword_);
      verifiedPassword_ = std::move(password);
      if (callbacks_.hideKeyboard) callbacks_.hideKeyboard();
      // The user is already signed in here, but onLoginSuccess is held back until set-up is saved
      // or skipped.
      base::rx::action("PatternLoginScreen.startSetup", [&] {
        loading_.set(false);
        passwordForm_.set(false);
        setupMode_.set(true);
        firstPattern_.set(std::nullopt);
        mismatch_.set(false);
      });
      co_return;
    }
    wipe(password);
    loading_.set(false);
    deps_.store->setError(tr("auth.login.error.authentication_failed"));
  } catch (...) {
    wipe(password);
    if (!*alive) co_return;
    loading_.set(false);
    deps_.store->setError(tr("connection_failed"));
  }
}

Task<void> PatternLoginFlow::handlePatternSetupComplete(std::vector<int> dots) {
  if (loading_.peek() || !setupMode_.peek()) co_return;
  if (static_cast<int>(dots.size()) < kMinSetupPoints) {
    // A drawing that is too short clears the mismatch but keeps a first pattern already drawn, so
    // the user goes on from the same step.
    mismatch_.set(false);
    message(PinMessage{
        "auth.pattern.setup.minimum_points", {{"count", std::to_string(kMinSetupPoints)}}, PinMessageKind::warning});
    co_return;
  }
  if (!firstPattern_.peek()) {
    base::rx::action("PatternLoginScreen.firstPattern", [&] {
      firstPattern_.set(std::move(dots));
      mismatch_.set(false);
    });
    co_return;
  }
  // The vectors are compared element by element, so 0, 1, 2, 5 does not match 5, 2, 1, 0. After a
  // mismatch the first pattern stays, and the second can be redrawn until resetPatternSetup clears
  // both.
  if (*firstPattern_.peek() == dots) {
    co_await saveNewPattern();
    co_return;
  }
  mismatch_.set(true);
}

Task<void> PatternLoginFlow::saveNewPattern() {
  auto alive = alive_;
  loading_.set(true);
  deps_.store->setError(std::nullopt);
  try {
    // This copy stays the same across the suspensions below, whereas resetPatternSetup can clear
    // firstPattern_ in the meantime.
    const std::vector<int> pattern = *firstPattern_.peek();
    if (!verifiedPassword_.empty()) {
      co_await deps_.history->saveEncryptedPasswordWithPattern(patternUserNamed(username_), verifiedPassword_, pattern,
                                                               organizationLabel_);
    } else {
      co_await deps_.history->savePatternData(patternUserNamed(username_), organizationLabel_);
    }
    if (!*alive) co_return;
    if (auto user = deps_.session->user()) {
      // The PIN is fetched just to learn whether one exists, for hasPin, and its value is wiped
      // straight after.
      auto pin = co_await deps_.history->getStoredPin(username_, organizationLabel_);
      if (!*alive) co_return;
      LoginHistoryFlags flags;
      flags.hasPassword = true;
      flags.hasPattern = true;
      flags.hasPin = pin.has_value();
      if (pin) wipe(*pin);
      co_await deps_.history->recordLogin(*user, flags);
      if (!*alive) co_return;
    }
    // The password is wiped only after the saves have succeeded, so a retry after an exception can
    // still encrypt it. loading_ stays true through the success delay, which keeps a second save
    // from starting.
    wipe(verifiedPassword_);
    message(PinMessage{"auth.pattern.setup.success_message", {}, PinMessageKind::success});
    successTimer_ = scheduler_.after(kSuccessDelay, [this] {
      if (callbacks_.onLoginSuccess) callbacks_.onLoginSuccess();
    });
  } catch (...) {
    if (!*alive) co_return;
    logger().userError("PatternLoginScreen: Error saving pattern", LogError(std::current_exception()));
    loading_.set(false);
    deps_.store->setError(tr("auth.pattern.setup.save_error"));
  }
}

void PatternLoginFlow::resetPatternSetup() {
  base::rx::action("PatternLoginScreen.resetPatternSetup", [&] {
    firstPattern_.set(std::nullopt);
    mismatch_.set(false);
  });
}

Task<void> PatternLoginFlow::skipPatternSetup() {
  auto alive = alive_;
  try {
    if (auto user = deps_.session->user()) {
      auto pin = co_await deps_.history->getStoredPin(username_, organizationLabel_);
      if (!*alive) co_return;
      LoginHistoryFlags flags;
      flags.hasPassword = true;
      flags.hasPin = pin.has_value();
      if (pin) wipe(*pin);
      co_await deps_.history->recordLogin(*user, flags);
      if (!*alive) co_return;
    }
  } catch (...) {
    if (!*alive) co_return;
    // A failed history entry is logged and does not hold the user back: the password is wiped and
    // onLoginSuccess called just as after a recorded login.
    logger().userError("PatternLoginScreen: Error recording login", LogError(std::current_exception()));
  }
  wipe(verifiedPassword_);
  if (callbacks_.onLoginSuccess) callbacks_.onLoginSuccess();
}

void PatternLoginFlow::cancel() {
  if (loading_.peek()) return;
  if (callbacks_.onCancel) callbacks_.onCancel();
}

Task<void> PatternLoginFlow::handleBadgeInserted(std::string uid) {
  // The subscription makes this check too, but the method is public and can be called without
  // passing through it.
  if (badge_.peek()) co_return;
  auto alive = alive_;
  base::rx::action("PatternLoginScreen.badge", [&] {
    badge_.set(true);
    setStatus("auth.badge.authenticating");
  });
  const BadgeLoginResult result =
      co_await loginWithBadge(*deps_.history, *deps_.session, std::move(uid), "PatternLoginScreen: ");
  if (!*alive) co_return;
  if (result == BadgeLoginResult::loggedIn) {
    // The badge's owner is signed in, whoever the screen was opened for.
    if (auto user = deps_.session->user()) deps_.store->setPatternFailures(user->username().value_or(""), 0);
    setStatus("tevra.login_successful");
    successTimer_ = scheduler_.after(kSuccessDelay, [this] {
      if (callbacks_.onLoginSuccess) callbacks_.onLoginSuccess();
    });
  } else {
    message(PinMessage{badgeLoginMessageKey(result),
                       {},
                       result == BadgeLoginResult::notRegistered ? PinMessageKind::warning : PinMessageKind::error});
    if (result != BadgeLoginResult::error) setStatus("auth.pattern.draw.draw_login");
  }
  badge_.set(false);
}

}  // namespace ulvi
