/*
 * Queues prepared writes for one thread, which finishes them one at a time. mutex_ guards the
 * queue, the flags and the failures; wake_ tells the thread of work or of stopping, idle_ tells
 * flush() and writeThrough() that nothing waits or runs. After writeThrough() the queue stays
 * empty and write() goes straight to atomicWrite().
 */
#include "base/storage/write_behind.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/storage/errors.h"

namespace base::storage {

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WriteBehind::write(const std::filesystem::path& path, std::string_view contents, unsigned mode) {
  {
    std::lock_guard lock(mutex_);
    if (!through_) {
      // Prepared under the lock: a write that throws leaves the queue as it was, and writeThrough() cannot slip
      // between the preparing and the queueing.
      auto prepared = prepareAtomicWrite(path, contents, mode);
      // A replacement keeps the older write's place: a, b, then a again leaves the new a before b.
      // A write the thread already took is no longer here, so the newer one queues behind it.
      auto same = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const PreparedWrite& w) { return w.path() == prepared.path(); });
      if (same != waiting_.end()) {
        *same = std::move(prepared);  // the older one's temporary file goes
      } else {
        waiting_.push_back(std::move(prepared));
      }
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      wake_.notify_one();
      return;
    }
  }
  atomicWrite(path, contents, mode);
}

void WriteBehind::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void WriteBehind::writeThrough() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
  through_ = true;
}

std::vector<std::string> WriteBehind::takeFailures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void WriteBehind::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, nothing left
    PreparedWrite next = std::move(waiting_.front());
    waiting_.pop_front();
    // Needed because the queue is already empty while the last write is running; without it
    // flush() would return too early.
    busy_ = true;
    lock.unlock();
    std::string failure;
    try {
      next.finish();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    lock.lock();
    busy_ = false;
    if (!failure.empty()) failures_.push_back(std::move(failure));
    if (waiting_.empty()) idle_.notify_all();
  }
}

}  // namespace base::storage
