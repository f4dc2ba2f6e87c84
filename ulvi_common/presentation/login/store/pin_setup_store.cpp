/*
 * Walks the user from an explanation through two entries of a four-digit PIN to a stored set-up,
 * or stores a badge instead. Button calls, field edits, timers and card insertions all act on the
 * same observable cells, and each entry point checks step and busy state before it acts. Storing
 * needs the password in params_, given by the opener or put there by submitCurrentPassword after
 * its check. The coroutines hold a copy of alive_ and test it after each wait before touching the
 * store, because the dialog may close meanwhile. Results go out through the callbacks once the
 * state is settled.
 */
#include "ulvi_common/presentation/login/store/pin_setup_store.h"

#include <exception>

#include "base/async/errors.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/services/login/smart_card_event.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

namespace {

// A user known by that name only: the history files it under exactly that name.
User userNamed(const std::string& name) {
  base::json::Json data = base::json::Json::object();
  data["username"] = name;
  return User::fromJson(data);
}

// The last four characters of a longer uid, the whole of a shorter one: "04A1B2C3" gives "B2C3"
// and "A1B2" stays as it is.
std::string badgeSuffixOf(const std::string& uid) { return uid.size() > 4 ? uid.substr(uid.size() - 4) : uid; }

}  // namespace

std::string toString(PinSetupStep step) {
  switch (step) {
    case PinSetupStep::explanation:
      return "PinSetupStep.explanation";
    case PinSetupStep::firstPin:
      return "PinSetupStep.firstPin";
    case PinSetupStep::confirmPin:
      return "PinSetupStep.confirmPin";
    case PinSetupStep::currentPassword:
      return "PinSetupStep.currentPassword";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "PinSetupStep.unknown";
}

// scheduler_ reads the member deps_, which is declared and so initialised before it; the parameter
// deps has already been moved from at that point.
PinSetupStore::PinSetupStore(PinSetupParams params, PinSetupCallbacks callbacks, PinSetupDeps deps)
    : params_(std::move(params)),
      callbacks_(std::move(callbacks)),
      deps_(std::move(deps)),
      scheduler_(deps_.scheduler ? *deps_.scheduler : base::async::Scheduler::current()) {
  hasPassword_.set(!params_.password.empty());
  // Badges are listened for only when a reader is there as the dialog opens.
  readerAtStart_ = deps_.reader && deps_.reader->hasReader();
  // A reader plugged in later is not noticed: without one here there is no claim and no
  // subscription, and offersBadge stays false.
  if (!readerAtStart_) return;
  claim_ = deps_.reader->claim();
  badgeSubscription_ = deps_.reader->listenForInsertions([this](const std::string& uid) {
    if (!badgeProcessing_.peek() && !badgeSuccess_.peek()) handleBadgeInserted(uid).detach();
  });
  // A card already lying on the reader is treated like one inserted now.
  if (auto present = deps_.reader->currentUid(); present && !present->empty()) {
    // After construction: the opener's callbacks may not be usable yet.
    std::string uid = *present;
    presentCard_ = scheduler_.post([this, uid] {
      if (!badgeProcessing_.peek() && !badgeSuccess_.peek()) handleBadgeInserted(uid).detach();
    });
  }
}

// Clearing the flag comes first: a coroutine still waiting holds its own copy and returns at its
// next check. The timers and the subscription capture this, so they are cancelled before the
// members go.
PinSetupStore::~PinSetupStore() {
  *alive_ = false;
  badgeSubscription_.cancel();
  claim_.reset();
  autoAdvance_.cancel();
  focusTimer_.cancel();
  presentCard_.cancel();
  badgeClose_.cancel();
  wipe(params_.password);
  std::string a = firstPin_.peek();
  std::string b = confirmPin_.peek();
  wipe(a);
  wipe(b);
}

void PinSetupStore::setSecret(base::rx::Observable<std::string>& cell, std::string value) {
  std::string previous = cell.peek();
  cell.set(std::move(value));
  wipe(previous);
}

void PinSetupStore::message(PinMessage m) {
  if (callbacks_.onMessage) callbacks_.onMessage(m);
}

// The count is read when the delay ends, not when the focus is asked for. The first request for
// firstPin turns {firstPin, 0} into {firstPin, 1}, a different value, so observers are told
// although the field is the same.
void PinSetupStore::focusLater(PinSetupField field) {
  focusTimer_ = scheduler_.after(kFocusDelay, [this, field] { focus_.set({field, focus_.peek().second + 1}); });
}

// Acts only on the explanation, so a second press during the next step changes nothing. Once a
// password has been checked, coming back here and starting again goes straight to the PIN.
void PinSetupStore::start() {
  if (step_.peek() != PinSetupStep::explanation) return;
  if (hasPassword_.peek()) {
    step_.set(PinSetupStep::firstPin);
    focusLater(PinSetupField::firstPin);
  } else {
    step_.set(PinSetupStep::currentPassword);
    focusLater(PinSetupField::password);
  }
}

void PinSetupStore::skip() {
  if (callbacks_.onSkip) callbacks_.onSkip();
}

// A pending automatic advance belongs to the step being left, so it is cancelled before the step
// changes. On the explanation there is nothing to go back to.
void PinSetupStore::back() {
  autoAdvance_.cancel();
  base::rx::action("PinSetupStore.back", [&] {
    switch (step_.peek()) {
      case PinSetupStep::firstPin:
        setSecret(firstPin_, {});
        step_.set(PinSetupStep::explanation);
        break;
      case PinSetupStep::confirmPin:
        // Only the confirmation is emptied. The first PIN stays, and since setFirstPinText ignores
        // an unchanged text, no timer starts for it: the user edits it or continues with the
        // button.
        setSecret(confirmPin_, {});
        step_.set(PinSetupStep::firstPin);
        focusLater(PinSetupField::firstPin);
        break;
      case PinSetupStep::currentPassword:
        passwordError_.set(std::nullopt);
        step_.set(PinSetupStep::explanation);
        break;
      case PinSetupStep::explanation:
        break;
    }
  });
}

// Serves both the button and the timer of setFirstPinText. If the button comes first, the timer
// finds the step already changed and does nothing.
void PinSetupStore::goToNextStep() {
  if (step_.peek() != PinSetupStep::firstPin || firstPin_.peek().size() != 4) return;
  step_.set(PinSetupStep::confirmPin);
  focusLater(PinSetupField::confirmPin);
}

// Returns the text the field must show, so refused characters vanish: with "12" stored, "12a"
// yields "12" and leaves the cell and the timer alone. A real change cancels the pending advance,
// and a fourth digit starts a new one.
std::string PinSetupStore::setFirstPinText(const std::string& typed) {
  std::string digits = pinDigits(typed);
  if (digits == firstPin_.peek()) return digits;
  autoAdvance_.cancel();
  setSecret(firstPin_, digits);
  if (digits.size() == 4) {
    autoAdvance_ = scheduler_.after(kAutoAdvanceDelay, [this] {
      if (firstPin_.peek().size() == 4) goToNextStep();
    });
  }
  return digits;
}

// Works like setFirstPinText, but a fourth digit leads to saving. With 1234 entered first, 1234 is
// saved after the delay, while 1243 fails canConfirm and only shows as a mismatch.
std::string PinSetupStore::setConfirmPinText(const std::string& typed) {
  std::string digits = pinDigits(typed);
  if (digits == confirmPin_.peek()) return digits;
  autoAdvance_.cancel();
  setSecret(confirmPin_, digits);
  if (digits.size() == 4) {
    autoAdvance_ = scheduler_.after(kAutoAdvanceDelay, [this] {
      // Checked again when the timer fires, since the step may have changed during the delay.
      if (confirmPin_.peek().size() == 4 && step_.peek() == PinSetupStep::confirmPin) validateAndSavePin().detach();
    });
  }
  return digits;
}

// Stores the password under one login name, encrypted with the PIN. Both arguments are taken by
// value, so the coroutine's own copies last through the wait. An exception passes on to the catch
// of validateAndSavePin.
Task<bool> PinSetupStore::saveFor(std::string name, std::string pin) {
  const bool stored =
      co_await deps_.history->saveEncryptedPassword(userNamed(name), params_.password, pin, params_.organizationLabel);
  wipe(pin);
  co_return stored;
}

// Saves under the user name and then, when it differs, under the e-mail, so that either login
// finds the PIN. busy_ is raised before the first wait, which makes canConfirm false for any later
// call.
Task<void> PinSetupStore::validateAndSavePin() {
  // The button and the automatic save may both come: the second finds the store busy.
  if (!canConfirm() || badgeProcessing_.peek() || badgeSuccess_.peek()) co_return;
  autoAdvance_.cancel();
  auto alive = alive_;
  busy_.set(true);
  std::optional<PinMessage> failure;
  try {
    bool stored = co_await saveFor(params_.username, firstPin_.peek());
    if (!*alive) co_return;
    // An empty e-mail, or one equal to the user name, needs no second entry.
    if (stored && !params_.email.empty() && params_.email != params_.username) {
      stored = co_await saveFor(params_.email, firstPin_.peek());
      if (!*alive) co_return;
    }
    if (stored) {
      logger().user("PinSetupDialog: PIN saved for " + params_.username);
      base::rx::action("PinSetupStore.saved", [&] {
        setSecret(firstPin_, {});
        setSecret(confirmPin_, {});
        busy_.set(false);
      });
      wipe(params_.password);
      // With the password wiped, this makes canConfirm false and turns a later badge away, so
      // nothing is stored with an empty password.
      hasPassword_.set(false);
      // Comes last because the opener may close the dialog from this callback; no member is used
      // after it.
      if (callbacks_.onComplete) callbacks_.onComplete();
      co_return;
    }
    failure = PinMessage{"auth.pin.setup.error.not_stored", {}};
  } catch (...) {
    // The wait can also end in an exception after the store is gone, so the flag is tested here
    // before any member is used.
    if (!*alive) co_return;
    failure =
        PinMessage{"auth.pin.setup.error.save", {{"error", base::async::describeError(std::current_exception())}}};
  }
  // Both kinds of failure end here. The PINs and the password are kept, so the user can confirm
  // again without retyping.
  message(*failure);
  busy_.set(false);
}

// Clears the same names that validateAndSavePin writes, the e-mail only once the user name has
// been cleared. It needs no password, so it also works before the current one has been checked.
Task<void> PinSetupStore::removePin() {
  if (busy_.peek()) co_return;
  auto alive = alive_;
  busy_.set(true);
  bool removed = co_await deps_.history->clearUserData(params_.username);
  if (!*alive) co_return;
  if (removed && !params_.email.empty() && params_.email != params_.username) {
    removed = co_await deps_.history->clearUserData(params_.email);
    if (!*alive) co_return;
  }
  busy_.set(false);
  if (!removed) {
    message(PinMessage{"auth.pin.setup.error.not_deleted", {}});
    co_return;
  }
  message(PinMessage{"auth.pin.setup.success.delete", {}, PinMessageKind::success});
  if (callbacks_.onComplete) callbacks_.onComplete();
}

// Checks the typed password and, if it is right, keeps it for the later save and moves on to the
// first PIN. A call while busy, on another step or with an empty text is dropped.
Task<void> PinSetupStore::submitCurrentPassword(std::string password) {
  if (busy_.peek() || step_.peek() != PinSetupStep::currentPassword || password.empty()) {
    wipe(password);
    co_return;
  }
  auto alive = alive_;
  base::rx::action("PinSetupStore.checkPassword", [&] {
    busy_.set(true);
    passwordError_.set(std::nullopt);
  });
  // The e-mail is preferred as login; the user name serves when there is none.
  const std::string login = params_.email.empty() ? params_.username : params_.email;
  bool valid = false;
  std::optional<PinMessage> failure;
  try {
    valid = deps_.checkPassword && co_await deps_.checkPassword(login, password);
  } catch (...) {
    failure = PinMessage{"auth.pin.setup.error.password_check",
                         {{"error", base::async::describeError(std::current_exception())}}};
  }
  if (!*alive) {
    wipe(password);
    co_return;
  }
  base::rx::action("PinSetupStore.passwordChecked", [&] {
    busy_.set(false);
    if (valid) {
      // The password moves into params_ before hasPassword_ turns true, so whatever reacts to the
      // flag finds something to store. The wipe at the end then only meets the moved-from string.
      params_.password = std::move(password);
      hasPassword_.set(true);
      step_.set(PinSetupStep::firstPin);
      focusLater(PinSetupField::firstPin);
    } else {
      // A check that could not be made shows its own error, so the user is not told that the
      // password was wrong.
      passwordError_.set(failure ? failure : PinMessage{"auth.pin.setup.error.password_incorrect", {}});
      focusLater(PinSetupField::password);
    }
  });
  wipe(password);
}

// Registers the card for the user, unless it belongs to someone else or there is no password to
// store with it. The insertion listener and the posted first card both lead here.
Task<void> PinSetupStore::handleBadgeInserted(std::string uid) {
  if (badgeProcessing_.peek() || badgeSuccess_.peek()) co_return;
  if (!hasPassword_.peek()) {
    message(PinMessage{"auth.badge.setup.password_required", {}, PinMessageKind::warning});
    co_return;
  }
  auto alive = alive_;
  // Otherwise a PIN completed just before could advance or start its save while the badge is being
  // stored.
  autoAdvance_.cancel();
  badgeProcessing_.set(true);
  std::optional<PinMessage> failure;
  try {
    const auto owner = co_await deps_.history->findUserByBadgeUid(uid);
    if (!*alive) co_return;
    // A card already filed under this user's name or e-mail goes on and is stored again; only
    // another owner stops it, and that name is shown after the message.
    if (owner && *owner != params_.username && *owner != params_.email) {
      badgeProcessing_.set(false);
      message(PinMessage{"auth.badge.already_registered", {}, PinMessageKind::warning, *owner});
      co_return;
    }
    const bool stored = co_await deps_.history->saveBadgeForUser(userNamed(params_.username), uid, params_.password,
                                                                 params_.organizationLabel);
    if (!*alive) co_return;
    if (stored) {
      const std::string suffix = badgeSuffixOf(uid);
      logger().user("PinSetupDialog: Badge registered for " + params_.username + " (UID: ..." + suffix + ")");
      base::rx::action("PinSetupStore.badgeRegistered", [&] {
        badgeProcessing_.set(false);
        badgeSuccess_.set(true);
        badgeSuffix_.set(suffix);
        // A badge replaces the PIN steps: what was typed is not kept.
        setSecret(firstPin_, {});
        setSecret(confirmPin_, {});
      });
      // hasPassword_ stays true here, so from now on it is badgeSuccess_ that keeps
      // validateAndSavePin and further cards from storing the emptied password.
      wipe(params_.password);
      // The success state stays visible for two seconds before the opener is told. The destructor
      // cancels this timer, so closing the dialog earlier means neither callback runs.
      badgeClose_ = scheduler_.after(kBadgeCloseDelay, [this] {
        if (callbacks_.onBadgeRegistered) {
          callbacks_.onBadgeRegistered();
        } else if (callbacks_.onComplete) {
          callbacks_.onComplete();
        }
      });
      co_return;
    }
    failure = PinMessage{"auth.badge.setup.error.not_stored", {}};
  } catch (...) {
    if (!*alive) co_return;
    logger().userError("PinSetupDialog: Error registering badge", LogError(std::current_exception()));
    failure = PinMessage{"auth.badge.setup.error", {{"error", base::async::describeError(std::current_exception())}}};
  }
  badgeProcessing_.set(false);
  message(*failure);
}

}  // namespace ulvi
