#pragma once

#include <deque>
#include <memory>

#include "base/async/completer.h"
#include "base/async/task.h"

namespace base::async {

// One holder at a time; the others wait and are served in the order they asked (FIFO). Loop thread only.
// The lock passes straight to the next waiter on unlock, so nobody can overtake the queue.
class AsyncMutex {
 public:
  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Completes once the caller holds the lock.
  Task<void> lock();
  // Hands the lock to the first waiter (it resumes inside this call), or frees it.
  void unlock();
  bool isLocked() const { return locked_; }
  std::size_t waiting() const { return waiters_.size(); }

 private:
  bool locked_ = false;
  std::deque<Completer<void>> waiters_;
};

}  // namespace base::async
