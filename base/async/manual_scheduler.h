#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "base/async/scheduler.h"

namespace base::async {

// Virtual time for tests: nothing runs until the test advances or drains it.
// Entries with equal deadlines run in creation order.
class ManualScheduler final : public Scheduler {
 public:
  // Where background work (runInBackground) runs. Driven: on the test's thread, as an entry posted at the
  // current time, so it happens where the test drives the scheduler and never races the test's own reads.
  // Threads: on the process's worker pool, for tests of the threads themselves.
  enum class Workers { Driven, Threads };

  explicit ManualScheduler(Workers workers = Workers::Driven);
  ~ManualScheduler() override;

  TimerHandle post(Callback fn) override;
  TimerHandle after(Millis delay, Callback fn) override;
  TimerHandle every(Millis period, Callback fn) override;
  TimePoint now() const override { return now_; }
  void postFromAnyThread(Callback fn) override;
  void runOnWorker(Callback job) override;

  // Runs everything due at the current time, including what that posts; time stays.
  // Returns the number of callbacks run.
  std::size_t runUntilIdle();
  // Moves time forward by `d`, running each entry at its own deadline on the way.
  void advance(Millis d);
  // Jumps to the next deadline and runs what is due; false when nothing is pending.
  bool advanceToNext();
  // Waits (really) up to `timeout` for a background thread to post; true if something arrived.
  bool waitForExternal(std::chrono::milliseconds timeout);

  std::size_t pendingCount() const { return entries_.size(); }
  // Virtual milliseconds elapsed since construction.
  std::int64_t elapsedMs() const;

 private:
  struct Entry {
    Callback fn;
    Millis period{0};
    bool repeat = false;
    std::weak_ptr<TimerHandle::State> state;
  };
  using Key = std::pair<TimePoint, std::uint64_t>;

  TimerHandle add(Millis delay, bool repeat, Callback fn);
  void drainExternal();
  bool runOneDue();

  Workers workers_;
  TimePoint start_;
  TimePoint now_;
  std::uint64_t seq_ = 0;
  std::map<Key, Entry> entries_;
  std::map<std::uint64_t, TimePoint> deadlines_;  // sequence -> current deadline, for cancel
  std::shared_ptr<bool> alive_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Callback> external_;
};

}  // namespace base::async
