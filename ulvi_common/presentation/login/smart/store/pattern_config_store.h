#pragma once

// The pattern set-up dialog's state: an explanation, a pattern of at least 4 dots drawn twice in the same order
// and stored as the password encrypted under it, a badge registered instead when one is held to the reader, and
// the deletion of everything stored for the user (after a warning). The password is wiped once stored and when
// the store goes. Loop thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/login/smart/store/kiosk_login_stores.h"
#include "ulvi_common/presentation/login/store/pin_message.h"

namespace ulvi {

class BadgeReader;
class LoginHistoryStore;
class SmartLoginSession;

struct PatternConfigParams {
  std::string username;
  std::string email;
  std::string password;
  std::string organizationLabel;
};

struct PatternConfigCallbacks {
  std::function<void()> onSuccess{};
  std::function<void()> onCancel{};
  // Everything stored for the user was deleted.
  std::function<void()> onDeleted{};
  std::function<void(const PinMessage&)> onMessage{};
};

struct PatternConfigDeps {
  LoginHistoryStore* history = nullptr;
  SmartLoginSession* session = nullptr;
  // Null: no reader.
  BadgeReader* reader = nullptr;
  base::async::Scheduler* scheduler = nullptr;
};

class PatternConfigStore {
 public:
  static constexpr int kMinPoints = 4;
  static constexpr base::async::Millis kBadgeCloseDelay{2000};

  PatternConfigStore(PatternConfigParams params, PatternConfigCallbacks callbacks, PatternConfigDeps deps);
  ~PatternConfigStore();
  PatternConfigStore(const PatternConfigStore&) = delete;
  PatternConfigStore& operator=(const PatternConfigStore&) = delete;

  // Tracked reads.
  PatternConfigStep step() const { return step_.get(); }
  const std::optional<std::vector<int>>& firstPattern() const { return firstPattern_.get(); }
  bool mismatch() const { return mismatch_.get(); }
  // The instruction line: a translation key with its placeholders.
  const PinMessage& message() const { return message_.get(); }
  bool isSaving() const { return saving_.get(); }
  bool isBadgeProcessing() const { return badgeProcessing_.get(); }
  bool isBadgeRegistered() const { return badgeRegistered_.get(); }
  const std::optional<std::string>& badgeSuffix() const { return badgeSuffix_.get(); }
  bool confirmingDelete() const { return confirmingDelete_.get(); }
  bool hasReader() const { return hasReader_; }
  const std::string& username() const { return params_.username; }

  void start();
  void skip();
  base::async::Task<void> handlePatternComplete(std::vector<int> dots);
  void resetPatternState();
  // The warning first; confirmDelete deletes.
  void requestDelete();
  void cancelDelete();
  base::async::Task<void> confirmDelete();
  base::async::Task<void> handleBadgeInserted(std::string uid);

 private:
  void say(PinMessage m);
  base::async::Task<bool> recordPatternFlag(bool hasPattern);

  PatternConfigParams params_;
  PatternConfigCallbacks callbacks_;
  PatternConfigDeps deps_;
  base::async::Scheduler& scheduler_;
  bool hasReader_ = false;
  base::rx::Observable<PatternConfigStep> step_{PatternConfigStep::explanation, "PatternConfigurationDialog.step"};
  base::rx::Observable<std::optional<std::vector<int>>> firstPattern_{std::nullopt,
                                                                      "PatternConfigurationDialog.firstPattern"};
  base::rx::Observable<bool> mismatch_{false, "PatternConfigurationDialog.error"};
  base::rx::Observable<PinMessage> message_{PinMessage{}, "PatternConfigurationDialog.message"};
  base::rx::Observable<bool> saving_{false, "PatternConfigurationDialog.saving"};
  base::rx::Observable<bool> badgeProcessing_{false, "PatternConfigurationDialog.badgeProcessing"};
  base::rx::Observable<bool> badgeRegistered_{false, "PatternConfigurationDialog.badgeRegistered"};
  base::rx::Observable<std::optional<std::string>> badgeSuffix_{std::nullopt, "PatternConfigurationDialog.badgeId"};
  base::rx::Observable<bool> confirmingDelete_{false, "PatternConfigurationDialog.confirmingDelete"};
  base::async::TimerHandle badgeClose_;
  base::async::Subscription badgeSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi
