#pragma once

// The gate every video thumbnail passes before it opens its media: one opening at a time, in order of arrival,
// and no thumbnail waits longer than 20 s for its turn (it then opens beside the holder). Each completed
// acquire is followed by exactly one release. Loop thread only.

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>

#include "base/async/task.h"

namespace base::async {
class Scheduler;
}

namespace tevra::video_player {

class VideoLoadQueue {
 public:
  static constexpr std::chrono::milliseconds kBypass{20'000};

  // The process's one gate, made on first use.
  static VideoLoadQueue& instance();

  // The bypass timers run on `scheduler`; none: Scheduler::current() at each acquire.
  explicit VideoLoadQueue(base::async::Scheduler* scheduler = nullptr);
  ~VideoLoadQueue();
  VideoLoadQueue(const VideoLoadQueue&) = delete;
  VideoLoadQueue& operator=(const VideoLoadQueue&) = delete;

  // Completes when the caller may open its media.
  base::async::Task<void> acquire();
  // Gives the caller's place up: to the oldest waiter, else the count goes down (never below 0).
  void release();

  int activeLoads() const { return activeLoads_; }
  std::size_t waiting() const { return waiters_.size(); }

 private:
  struct Grant;
  void admit(const std::shared_ptr<Grant>& grant);

  base::async::Scheduler* scheduler_;
  int activeLoads_ = 0;
  std::deque<std::shared_ptr<Grant>> waiters_;
};

}  // namespace tevra::video_player
