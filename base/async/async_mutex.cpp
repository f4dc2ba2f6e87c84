/*
 * An uncontended lock() takes the lock without suspending, while a contended one queues a
 * Completer for unlock() to complete.
 */
#include "base/async/async_mutex.h"

#include <stdexcept>

namespace base::async {

Task<void> AsyncMutex::lock() {
  if (!locked_) {
    locked_ = true;
    co_return;
  }
  Completer<void> turn;
  waiters_.push_back(turn);
  co_await turn.future();
}

void AsyncMutex::unlock() {
  if (!locked_) throw std::logic_error("AsyncMutex unlocked while free");
  if (waiters_.empty()) {
    locked_ = false;
    return;
  }
  // locked_ stays true across the handover; popping first matters because the resumed waiter may
  // call unlock() before complete() returns.
  auto next = std::move(waiters_.front());
  waiters_.pop_front();
  next.complete();
}

}  // namespace base::async
