#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace base::async {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;
using Callback = std::function<void()>;

// A pending post or timer. It cancels on destruction, so keep it as long as the
// callback may run; detach() lets a one-shot run without keeping the handle.
class [[nodiscard]] TimerHandle {
 public:
  struct State {
    bool active = true;
    std::function<void()> cancel;  // the scheduler's way to drop the callback
  };

  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  TimerHandle(TimerHandle&&) noexcept = default;
  TimerHandle& operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  // True while the callback may still run.
  bool active() const { return state_ && state_->active; }
  void cancel();
  void detach() { state_.reset(); }

 private:
  std::shared_ptr<State> state_;
};

// The one source of time and posting, and of the worker threads behind runInBackground. Everything runs on the
// loop thread except postFromAnyThread, which background workers use to come back.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `fn` on a later turn of the loop.
  virtual TimerHandle post(Callback fn) = 0;
  // Runs `fn` once after `delay`.
  virtual TimerHandle after(Millis delay, Callback fn) = 0;
  // Runs `fn` every `period` until the handle is cancelled.
  virtual TimerHandle every(Millis period, Callback fn) = 0;
  // Monotonic time (virtual under test).
  virtual TimePoint now() const = 0;
  // Thread-safe; the callback runs on the loop thread. Cannot be cancelled.
  virtual void postFromAnyThread(Callback fn) = 0;
  // Runs `job` off the loop; the job comes back through postFromAnyThread. Default: the process's small
  // worker pool.
  virtual void runOnWorker(Callback job);

  // The scheduler the process runs on: the one installed, else the GLib default loop.
  static Scheduler& current();
  // Installs `s` (nullptr restores the default) and returns the previous one.
  static Scheduler* setCurrent(Scheduler* s);
};

// Installs a scheduler for a scope (tests).
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& s) : previous_(Scheduler::setCurrent(&s)) {}
  ~ScopedScheduler() { Scheduler::setCurrent(previous_); }
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* previous_;
};

// Helper for implementations: marks a one-shot as fired.
inline void markFired(const std::weak_ptr<TimerHandle::State>& weak) {
  if (auto s = weak.lock()) {
    s->active = false;
    s->cancel = nullptr;
  }
}

}  // namespace base::async
