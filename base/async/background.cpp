/*
 * Jobs go through one locked queue to a few threads, which start on the first submit and are
 * joined when the static pool is destroyed. Running jobs finish first, queued ones are dropped.
 */
#include "base/async/background.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace base::async::detail {
namespace {

class WorkerPool {
 public:
  WorkerPool() {
    // hardware_concurrency() may return 0 when unknown, which gives 2 threads; 16 cores give 4.
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // The process is ending: what is still queued would answer a loop that no longer runs.
      jobs_.clear();
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Past the wait, an empty queue can only mean stopping_.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Run outside the lock, so a long job blocks neither submit() nor the other workers.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void submitToWorker(std::function<void()> job) {
  static WorkerPool pool;
  pool.submit(std::move(job));
}

}  // namespace base::async::detail
