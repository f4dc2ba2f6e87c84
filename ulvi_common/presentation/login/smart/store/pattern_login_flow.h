#pragma once

// The pattern login screen's state: a pattern drawn for a remembered user, verified through the smart login
// store; after 6 wrong patterns (counted per user for the process, so going back or reopening gives no new
// tries) the password form; after a password login there, the set-up of a new pattern (at least 4 dots, drawn
// twice in the same order) or its refusal; and a badge login while a reader is present. Loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/login/store/pin_message.h"

namespace ulvi {

class BadgeReader;
class LoginHistoryStore;
class SmartLoginSession;
class SmartPatternLoginStore;

struct PatternLoginDeps {
  SmartPatternLoginStore* store = nullptr;
  SmartLoginSession* session = nullptr;
  LoginHistoryStore* history = nullptr;
  // Null: no reader.
  BadgeReader* reader = nullptr;
  // True while the process's badge login is started and busy with a card: it handles the insertion.
  std::function<bool()> badgeServiceBusy{};
  // The text of a translation key, for the store's error box; default the key itself.
  std::function<std::string(const std::string& key)> translate{};
  base::async::Scheduler* scheduler = nullptr;
};

struct PatternLoginCallbacks {
  std::function<void()> onLoginSuccess{};
  std::function<void()> onCancel{};
  // Snack bars.
  std::function<void(const PinMessage&)> onMessage{};
  // Hides the on-screen keyboard.
  std::function<void()> hideKeyboard{};
};

class PatternLoginFlow {
 public:
  static constexpr int kMaxAttempts = 6;
  static constexpr int kMinSetupPoints = 4;
  static constexpr base::async::Millis kLockoutDelay{1000};
  static constexpr base::async::Millis kFocusDelay{100};
  static constexpr base::async::Millis kSuccessDelay{500};

  PatternLoginFlow(std::string username, std::string organizationLabel, PatternLoginDeps deps,
                   PatternLoginCallbacks callbacks);
  ~PatternLoginFlow();
  PatternLoginFlow(const PatternLoginFlow&) = delete;
  PatternLoginFlow& operator=(const PatternLoginFlow&) = delete;

  // Tracked reads.
  const PinMessage& statusMessage() const { return status_.get(); }
  bool isLoading() const { return loading_.get(); }
  bool showPasswordForm() const { return passwordForm_.get(); }
  bool isPatternSetupMode() const { return setupMode_.get(); }
  const std::optional<std::vector<int>>& firstPattern() const { return firstPattern_.get(); }
  bool patternMismatch() const { return mismatch_.get(); }
  bool isProcessingBadge() const { return badge_.get(); }
  bool hasReader() const { return hasReader_; }
  // The password field's own error (a translation key).
  const std::optional<std::string>& passwordError() const { return passwordError_.get(); }
  // Counts the times the password field should take the focus.
  int focusRequests() const { return focus_.get(); }
  // The set-up message key.
  std::string setupMessageKey() const;
  const std::string& username() const { return username_; }
  int failedAttempts() const;

  base::async::Task<void> handlePatternComplete(std::vector<int> dots);
  void switchToPasswordForm();
  void switchToPatternForm();
  base::async::Task<void> handlePasswordLogin(std::string password);
  base::async::Task<void> handlePatternSetupComplete(std::vector<int> dots);
  void resetPatternSetup();
  base::async::Task<void> skipPatternSetup();
  void cancel();
  base::async::Task<void> handleBadgeInserted(std::string uid);

 private:
  void setStatus(std::string key, std::map<std::string, std::string> params = {});
  void message(PinMessage m);
  std::string tr(const std::string& key) const;
  base::async::Task<void> saveNewPattern();

  std::string username_;
  std::string organizationLabel_;
  PatternLoginDeps deps_;
  PatternLoginCallbacks callbacks_;
  base::async::Scheduler& scheduler_;
  bool hasReader_ = false;
  base::rx::Observable<PinMessage> status_{PinMessage{"auth.pattern.draw.draw_login", {}},
                                           "PatternLoginScreen.statusMessage"};
  base::rx::Observable<bool> loading_{false, "PatternLoginScreen.isLoading"};
  base::rx::Observable<bool> passwordForm_{false, "PatternLoginScreen.showPasswordForm"};
  base::rx::Observable<bool> setupMode_{false, "PatternLoginScreen.isPatternSetupMode"};
  base::rx::Observable<std::optional<std::vector<int>>> firstPattern_{std::nullopt, "PatternLoginScreen.firstPattern"};
  base::rx::Observable<bool> mismatch_{false, "PatternLoginScreen.patternMismatch"};
  base::rx::Observable<bool> badge_{false, "PatternLoginScreen.isProcessingBadge"};
  base::rx::Observable<std::optional<std::string>> passwordError_{std::nullopt, "PatternLoginScreen.passwordError"};
  base::rx::Observable<int> focus_{0, "PatternLoginScreen.focus"};
  // The password of this screen's successful password login, kept only to encrypt it under the new pattern.
  std::string verifiedPassword_;
  base::async::TimerHandle lockout_;
  base::async::TimerHandle focusTimer_;
  base::async::TimerHandle successTimer_;
  base::async::Subscription badgeSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
