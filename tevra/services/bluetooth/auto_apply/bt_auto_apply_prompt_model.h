#pragma once

// What the auto-apply prompt shows and how its countdown runs, without GTK: five seconds on the Scheduler,
// then the dialog closes with "apply". The view reads progress and secondsLeft inside reactions.

#include <functional>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"

namespace tevra::services::bluetooth {

class BtAutoApplyPromptModel {
 public:
  static constexpr base::async::Millis kCountdown{5000};
  static constexpr base::async::Millis kTick{50};

  // `close` gets the answer once: true for apply (also when the countdown ends), false for skip.
  BtAutoApplyPromptModel(std::string hostname, std::string customizationName, std::function<void(bool)> close,
                         base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~BtAutoApplyPromptModel();
  BtAutoApplyPromptModel(const BtAutoApplyPromptModel&) = delete;
  BtAutoApplyPromptModel& operator=(const BtAutoApplyPromptModel&) = delete;

  // Starts the countdown (the dialog opened).
  void open();
  // Releases the countdown; no answer after this.
  void dispose();
  void skip() { answer(false); }
  void apply() { answer(true); }

  // 0 at the opening, 1 when the countdown ends (tracked).
  double progress() const { return progress_.get(); }
  // (1 - progress) × 5 rounded up: 5 at the start, 1 in the last second (tracked).
  int secondsLeft() const;

  std::string title() const;
  std::string body() const;
  std::string footer() const;
  std::string skipLabel() const;
  std::string applyLabel() const;  // tracked: holds secondsLeft

 private:
  void answer(bool apply);
  void tick();

  std::string hostname_;
  std::string customizationName_;
  std::function<void(bool)> close_;
  base::async::Scheduler& scheduler_;
  base::async::TimePoint openedAt_{};
  base::async::TimerHandle ticker_;
  bool answered_ = false;
  base::rx::Observable<double> progress_{0.0, "BtAutoApplyPromptModel.progress"};
};

}  // namespace tevra::services::bluetooth
