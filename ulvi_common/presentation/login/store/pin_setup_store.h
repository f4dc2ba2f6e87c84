#pragma once

// The PIN set-up dialog's state: an explanation, the PIN typed twice and saved as the password encrypted under
// it, a badge registered instead when one is held to the reader, and the deletion of an existing set-up.
//
// Opened without a password (to change the PIN), the dialog first asks for the current password and checks it
// with the servers: without a checked password nothing can be stored, so only the deletion is offered until then,
// and a badge is never registered with an empty password. The password and the PINs are wiped once stored, when
// a step is left backwards and when the store goes. Loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/presentation/login/store/pin_message.h"

namespace ulvi {

class LoginHistoryStore;

enum class PinSetupStep { explanation, firstPin, confirmPin, currentPassword };

// "PinSetupStep." and the value's name.
std::string toString(PinSetupStep step);

enum class PinSetupField { firstPin, confirmPin, password };

struct PinSetupParams {
  std::string username;
  std::string email;
  // May be empty (change mode).
  std::string password;
  std::string organizationLabel;
  bool showDeleteOption = false;
};

struct PinSetupCallbacks {
  std::function<void()> onComplete{};
  std::function<void()> onSkip{};
  // Optional: without it a badge registration ends with onComplete.
  std::function<void()> onBadgeRegistered{};
  std::function<void(const PinMessage&)> onMessage{};
};

struct PinSetupDeps {
  LoginHistoryStore* history = nullptr;
  // Null: no reader.
  BadgeReader* reader = nullptr;
  // True when `password` is the account's password (the servers check it; login is the e-mail or user name).
  std::function<base::async::Task<bool>(std::string login, std::string password)> checkPassword{};
  base::async::Scheduler* scheduler = nullptr;
};

class PinSetupStore {
 public:
  static constexpr base::async::Millis kAutoAdvanceDelay{300};
  static constexpr base::async::Millis kFocusDelay{100};
  static constexpr base::async::Millis kBadgeCloseDelay{2000};

  PinSetupStore(PinSetupParams params, PinSetupCallbacks callbacks, PinSetupDeps deps);
  ~PinSetupStore();
  PinSetupStore(const PinSetupStore&) = delete;
  PinSetupStore& operator=(const PinSetupStore&) = delete;

  // Tracked reads.
  PinSetupStep step() const { return step_.get(); }
  const std::string& firstPin() const { return firstPin_.get(); }
  const std::string& confirmPin() const { return confirmPin_.get(); }
  bool isBusy() const { return busy_.get(); }
  bool isBadgeProcessing() const { return badgeProcessing_.get(); }
  bool isBadgeSuccess() const { return badgeSuccess_.get(); }
  const std::optional<std::string>& badgeSuffix() const { return badgeSuffix_.get(); }
  const std::optional<PinMessage>& passwordError() const { return passwordError_.get(); }
  bool hasPassword() const { return hasPassword_.get(); }
  bool pinsMatch() const { return confirmPin_.get().size() == 4 && confirmPin_.get() == firstPin_.get(); }
  // A whole confirmation that differs: said so, since Confirm stays unavailable.
  bool pinsMismatch() const { return confirmPin_.get().size() == 4 && confirmPin_.get() != firstPin_.get(); }
  bool canContinue() const { return firstPin_.get().size() == 4; }
  bool canConfirm() const { return pinsMatch() && !busy_.get() && hasPassword_.get(); }
  // The badge hint shows when a reader was connected at the start and a password is there to store.
  bool offersBadge() const { return readerAtStart_ && hasPassword_.get(); }
  bool showDeleteOption() const { return params_.showDeleteOption; }
  const std::string& username() const { return params_.username; }
  // The field to focus, counted so that the same field can be asked again.
  std::pair<PinSetupField, int> focusRequest() const { return focus_.get(); }

  // Buttons.
  void start();
  void skip();
  void back();
  void goToNextStep();
  base::async::Task<void> validateAndSavePin();
  base::async::Task<void> removePin();
  base::async::Task<void> submitCurrentPassword(std::string password);
  // The fields' new texts; each returns what its field must show.
  std::string setFirstPinText(const std::string& typed);
  std::string setConfirmPinText(const std::string& typed);

  base::async::Task<void> handleBadgeInserted(std::string uid);

 private:
  void focusLater(PinSetupField field);
  void message(PinMessage m);
  void setSecret(base::rx::Observable<std::string>& cell, std::string value);
  base::async::Task<bool> saveFor(std::string name, std::string pin);

  PinSetupParams params_;
  PinSetupCallbacks callbacks_;
  PinSetupDeps deps_;
  base::async::Scheduler& scheduler_;
  bool readerAtStart_ = false;
  base::rx::Observable<PinSetupStep> step_{PinSetupStep::explanation, "PinSetupStore.step"};
  base::rx::Observable<std::string> firstPin_{std::string(), "PinSetupStore.firstPinText"};
  base::rx::Observable<std::string> confirmPin_{std::string(), "PinSetupStore.confirmPinText"};
  base::rx::Observable<bool> busy_{false, "PinSetupStore.isBusy"};
  base::rx::Observable<bool> badgeProcessing_{false, "PinSetupStore.isBadgeProcessing"};
  base::rx::Observable<bool> badgeSuccess_{false, "PinSetupStore.isBadgeSuccess"};
  base::rx::Observable<std::optional<std::string>> badgeSuffix_{std::nullopt, "PinSetupStore.badgeSuffix"};
  base::rx::Observable<std::optional<PinMessage>> passwordError_{std::nullopt, "PinSetupStore.passwordError"};
  base::rx::Observable<bool> hasPassword_{false, "PinSetupStore.hasPassword"};
  base::rx::Observable<std::pair<PinSetupField, int>> focus_{{PinSetupField::firstPin, 0}, "PinSetupStore.focus"};
  base::async::TimerHandle autoAdvance_;
  base::async::TimerHandle focusTimer_;
  base::async::TimerHandle badgeClose_;
  base::async::TimerHandle presentCard_;
  base::async::Subscription badgeSubscription_;
  std::unique_ptr<BadgeReader::Claim> claim_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
