/*
 * Checks a four-digit PIN by trying to decrypt the stored password with it. setText() filters the
 * typed text and starts the timer that calls validate(). validate() asks the limiter for a lock,
 * tries the PIN, tells the limiter the result, then publishes it through the observables or the
 * callback. The destructor clears the shared alive_ flag, which a suspended verification reads
 * before it touches the store again.
 */
#include "ulvi_common/presentation/login/store/pin_login_store.h"

#include <exception>

#include "base/async/errors.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/login/pin_attempt_limiter.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

PinLoginStore::PinLoginStore(std::string username, LoginHistoryStore& history, PinAttemptLimiter& limiter,
                             PinLoginCallbacks callbacks, base::async::Scheduler& scheduler)
    : username_(std::move(username)),
      history_(history),
      limiter_(limiter),
      callbacks_(std::move(callbacks)),
      scheduler_(scheduler) {}

PinLoginStore::~PinLoginStore() {
  *alive_ = false;
  autoSubmit_.cancel();
  std::string pin = pin_.peek();
  wipe(pin);
}

void PinLoginStore::setPin(std::string pin) {
  std::string previous = pin_.peek();
  pin_.set(std::move(pin));
  wipe(previous);
}

std::string PinLoginStore::setText(const std::string& typed) {
  std::string digits = pinDigits(typed);
  // Unchanged digits return early, so writing the filtered text back to the field neither restarts
  // the timer nor clears the error.
  if (digits == pin_.peek()) return digits;
  autoSubmit_.cancel();
  base::rx::action("PinLoginStore.setText", [&] {
    setPin(digits);
    error_.set(std::nullopt);
  });
  if (digits.size() == 4) {
    // Capturing `this` relies on the destructor cancelling the timer.
    autoSubmit_ = scheduler_.after(kAutoSubmitDelay, [this] {
      if (pin_.peek().size() == 4) validate().detach();
    });
  }
  return digits;
}

void PinLoginStore::cancel() {
  // Ignored while a verification runs, so onCancel does not come between its steps.
  if (verifying_.peek()) return;
  autoSubmit_.cancel();
  if (callbacks_.onCancel) callbacks_.onCancel();
}

Task<void> PinLoginStore::validate() {
  // Enter and the timer may both submit the same digits. verifying_ is set before the first wait,
  // so the second call returns here.
  if (pin_.peek().size() != 4 || verifying_.peek()) co_return;
  autoSubmit_.cancel();
  // This copy stays readable after the store is gone, and must be checked after each wait before a
  // member is used.
  auto alive = alive_;
  base::rx::action("PinLoginStore.startVerifying", [&] {
    verifying_.set(true);
    error_.set(std::nullopt);
  });
  std::string pin = pin_.peek();
  std::optional<PinMessage> failure;
  bool focus = false;
  try {
    const auto locked = co_await limiter_.remainingLock(username_);
    if (!*alive) co_return;
    // While locked, the PIN is not tried and no failure is recorded.
    if (locked) {
      failure = PinMessage{"auth.pin.login.error.locked", {{"seconds", std::to_string(locked->count())}}};
    } else {
      auto password = co_await history_.getDecryptedPassword(username_, pin);
      if (!*alive) {
        if (password) wipe(*password);
        co_return;
      }
      if (password) {
        co_await limiter_.recordSuccess(username_);
        if (!*alive) {
          wipe(*password);
          co_return;
        }
        // The state is settled before the callback, which may destroy the store; after it only
        // locals are touched.
        setPin({});
        verifying_.set(false);
        if (callbacks_.onPinValidated) callbacks_.onPinValidated(*password);
        wipe(*password);
        wipe(pin);
        co_return;
      }
      const auto outcome = co_await limiter_.recordFailure(username_);
      if (!*alive) co_return;
      // Checked before the delay: once the attempts run out, the PIN credentials are removed and
      // no waiting time is reported.
      if (outcome.exhausted) {
        co_await history_.removePinCredentials(username_);
        if (!*alive) co_return;
        failure = PinMessage{"auth.pin.login.error.too_many_attempts", {}};
      } else if (outcome.delay) {
        failure = PinMessage{"auth.pin.login.error.locked", {{"seconds", std::to_string(outcome.delay->count())}}};
      } else {
        failure = PinMessage{"auth.pin.login.error.incorrect", {}};
      }
      focus = true;
    }
  } catch (...) {
    if (!*alive) co_return;
    failure = PinMessage{"auth.pin.login.error.verification",
                         {{"error", base::async::describeError(std::current_exception())}}};
  }
  wipe(pin);
  // Each path that gets here has set `failure`, which the dereference below relies on.
  base::rx::action("PinLoginStore.finishVerifying", [&] {
    error_.set(failure);
    // A wrong or locked PIN empties the field; an unexpected failure keeps the digits.
    if (focus || failure->key == "auth.pin.login.error.locked") setPin({});
    // A counter rather than a flag, so two wrong PINs in a row, 0 to 1 to 2, are two separate
    // changes.
    if (focus) focusRequests_.set(focusRequests_.peek() + 1);
    verifying_.set(false);
  });
}

}  // namespace ulvi
