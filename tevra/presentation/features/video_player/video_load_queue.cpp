#include "tevra/presentation/features/video_player/video_load_queue.h"

#include <algorithm>

#include "base/async/completer.h"
#include "base/async/scheduler.h"

namespace tevra::video_player {

// One waiting caller's turn. Shared between the queue, the waiting caller and its bypass timer, so a timer
// whose grant was already handed over finds it gone from the queue and does nothing.
struct VideoLoadQueue::Grant {
  base::async::Completer<void> turn;
  base::async::TimerHandle bypass;
};

VideoLoadQueue& VideoLoadQueue::instance() {
  static VideoLoadQueue queue;
  return queue;
}

VideoLoadQueue::VideoLoadQueue(base::async::Scheduler* scheduler) : scheduler_(scheduler) {}

VideoLoadQueue::~VideoLoadQueue() {
  for (auto& grant : waiters_) grant->bypass.cancel();
}

base::async::Task<void> VideoLoadQueue::acquire() {
  if (activeLoads_ < 1) {
    ++activeLoads_;
    co_return;
  }
  auto grant = std::make_shared<Grant>();
  waiters_.push_back(grant);
  auto& scheduler = scheduler_ ? *scheduler_ : base::async::Scheduler::current();
  std::weak_ptr<Grant> weak = grant;
  grant->bypass = scheduler.after(kBypass, [this, weak] {
    auto held = weak.lock();
    if (!held) return;
    auto it = std::find(waiters_.begin(), waiters_.end(), held);
    if (it == waiters_.end()) return;
    waiters_.erase(it);
    // Beside the holder: the count goes above 1.
    ++activeLoads_;
    admit(held);
  });
  co_await grant->turn.future();
}

void VideoLoadQueue::admit(const std::shared_ptr<Grant>& grant) {
  // The waiter resumes inside tryComplete and may release at once; the queue is consistent by then.
  grant->turn.tryComplete();
}

void VideoLoadQueue::release() {
  if (!waiters_.empty()) {
    auto grant = waiters_.front();
    waiters_.pop_front();
    admit(grant);
    return;
  }
  if (activeLoads_ > 0) --activeLoads_;
}

}  // namespace tevra::video_player
