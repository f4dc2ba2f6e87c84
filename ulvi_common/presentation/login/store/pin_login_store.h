#pragma once

// The PIN login dialog's state: the digits typed, the verification against the stored password (a PIN is right
// when the password decrypts with it) and the attempt limit. The dialog's view owns it and reads it in reactions.
//
// Four digits are verified 300 ms after the fourth; a change of the field before that cancels it. While a
// verification runs, further submissions are ignored. Loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/login/store/pin_message.h"

namespace ulvi {

class LoginHistoryStore;
class PinAttemptLimiter;

struct PinLoginCallbacks {
  // The decrypted password; the store wipes its own copy once this returns.
  std::function<void(const std::string& password)> onPinValidated{};
  std::function<void()> onCancel{};
};

class PinLoginStore {
 public:
  static constexpr base::async::Millis kAutoSubmitDelay{300};

  // `history` and `limiter` must outlive the store.
  PinLoginStore(std::string username, LoginHistoryStore& history, PinAttemptLimiter& limiter,
                PinLoginCallbacks callbacks, base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~PinLoginStore();
  PinLoginStore(const PinLoginStore&) = delete;
  PinLoginStore& operator=(const PinLoginStore&) = delete;

  // Tracked reads.
  const std::string& pin() const { return pin_.get(); }
  bool isVerifying() const { return verifying_.get(); }
  const std::optional<PinMessage>& errorMessage() const { return error_.get(); }
  bool canValidate() const { return pin_.get().size() == 4 && !verifying_.get(); }
  // Counts the times the field should take the focus again (after a wrong PIN).
  int focusRequests() const { return focusRequests_.get(); }
  const std::string& username() const { return username_; }

  // The field's new text; returns what the field must show (digits only, at most 4).
  std::string setText(const std::string& typed);
  // Enter and the validate button.
  base::async::Task<void> validate();
  void cancel();

 private:
  void setPin(std::string pin);

  std::string username_;
  LoginHistoryStore& history_;
  PinAttemptLimiter& limiter_;
  PinLoginCallbacks callbacks_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<std::string> pin_{std::string(), "PinLoginStore.pin"};
  base::rx::Observable<bool> verifying_{false, "PinLoginStore.isVerifying"};
  base::rx::Observable<std::optional<PinMessage>> error_{std::nullopt, "PinLoginStore.errorMessage"};
  base::rx::Observable<int> focusRequests_{0, "PinLoginStore.focusRequests"};
  base::async::TimerHandle autoSubmit_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
