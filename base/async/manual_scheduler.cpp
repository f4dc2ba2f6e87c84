/*
 * Keeps callbacks in a map ordered by deadline, then sequence number, and runs them when a caller
 * drives it, so time is a plain variable and no clock is read. Posts and timers all enter through
 * add, and runOneDue takes out one due entry at a time for the driving methods. Callbacks from
 * other threads wait in a mutex-guarded list until the driving thread moves them into the map. The
 * maps and the current time have no lock, so they belong to that one thread.
 */
#include "base/async/manual_scheduler.h"

#include "base/async/errors.h"

namespace base::async {

ManualScheduler::ManualScheduler(Workers workers)
    : workers_(workers),
      start_(TimePoint() + std::chrono::hours(1)),
      now_(start_),
      alive_(std::make_shared<bool>(true)) {}

ManualScheduler::~ManualScheduler() { *alive_ = false; }

TimerHandle ManualScheduler::add(Millis delay, bool repeat, Callback fn) {
  if (delay < Millis(0)) delay = Millis(0);
  auto state = std::make_shared<TimerHandle::State>();
  const Key key{now_ + delay, seq_++};
  entries_.emplace(key, Entry{std::move(fn), delay, repeat, state});
  deadlines_.emplace(key.second, key.first);
  std::weak_ptr<bool> alive = alive_;
  // The key of a repeating entry changes each time it re-arms; find it by sequence.
  const std::uint64_t id = key.second;
  // A handle may outlive the scheduler: the weak pointer has then expired and the maps are not
  // touched. An id missing from deadlines_ means the entry is already gone.
  state->cancel = [this, alive, id] {
    if (alive.expired()) return;
    auto d = deadlines_.find(id);
    if (d == deadlines_.end()) return;
    entries_.erase(Key{d->second, id});
    deadlines_.erase(d);
  };
  return TimerHandle(std::move(state));
}

TimerHandle ManualScheduler::post(Callback fn) { return add(Millis(0), false, std::move(fn)); }
TimerHandle ManualScheduler::after(Millis delay, Callback fn) { return add(delay, false, std::move(fn)); }
TimerHandle ManualScheduler::every(Millis period, Callback fn) {
  if (period <= Millis(0)) period = Millis(1);  // a zero period would never let time move
  return add(period, true, std::move(fn));
}

void ManualScheduler::postFromAnyThread(Callback fn) {
  {
    std::lock_guard lock(mutex_);
    external_.push_back(std::move(fn));
  }
  cv_.notify_all();
}

void ManualScheduler::runOnWorker(Callback job) {
  if (workers_ == Workers::Threads) {
    Scheduler::runOnWorker(std::move(job));
    return;
  }
  post(std::move(job)).detach();
}

// Swaps the list out under the lock and posts after releasing it. Each callback becomes an entry
// due at the current virtual time.
void ManualScheduler::drainExternal() {
  std::vector<Callback> incoming;
  {
    std::lock_guard lock(mutex_);
    incoming.swap(external_);
  }
  for (auto& fn : incoming) {
    auto h = post(std::move(fn));
    // Without this the handle would cancel the entry at the end of the loop body.
    h.detach();
  }
}

bool ManualScheduler::waitForExternal(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool arrived = cv_.wait_for(lock, timeout, [this] { return !external_.empty(); });
  lock.unlock();
  if (arrived) drainExternal();
  return arrived;
}

bool ManualScheduler::runOneDue() {
  drainExternal();
  if (entries_.empty()) return false;
  auto it = entries_.begin();
  if (it->first.first > now_) return false;
  const Key key = it->first;
  // The entry leaves the map before its callback runs, so the callback is free to add or cancel
  // entries.
  Entry entry = std::move(it->second);
  entries_.erase(it);
  if (entry.repeat) {
    // Re-arm before running, under the same sequence number, so cancel() inside the callback works.
    Entry next{entry.fn, entry.period, true, entry.state};
    // Counts from the old deadline, so the timer does not drift: due at 20 ms with a period of 10
    // ms, it is next due at 30 ms.
    entries_.emplace(Key{key.first + entry.period, key.second}, std::move(next));
    deadlines_[key.second] = key.first + entry.period;
  } else {
    deadlines_.erase(key.second);
    markFired(entry.state);
  }
  try {
    entry.fn();
  } catch (...) {
    reportUnhandledError(std::current_exception());
  }
  return true;
}

std::size_t ManualScheduler::runUntilIdle() {
  std::size_t n = 0;
  while (runOneDue()) ++n;
  return n;
}

void ManualScheduler::advance(Millis d) {
  const TimePoint target = now_ + d;
  // Stops at each deadline up to and including the target. With a 30 ms repeating timer started
  // now, advance(100 ms) runs it at 30, 60 and 90, then leaves the time at 100.
  for (;;) {
    runUntilIdle();
    if (entries_.empty() || entries_.begin()->first.first > target) break;
    now_ = entries_.begin()->first.first;
  }
  now_ = target;
  runUntilIdle();
}

bool ManualScheduler::advanceToNext() {
  runUntilIdle();
  if (entries_.empty()) return false;
  if (entries_.begin()->first.first > now_) now_ = entries_.begin()->first.first;
  runUntilIdle();
  return true;
}

std::int64_t ManualScheduler::elapsedMs() const { return std::chrono::duration_cast<Millis>(now_ - start_).count(); }

}  // namespace base::async
