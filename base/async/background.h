#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace base::async {

namespace detail {
// Runs `job` on a worker thread of a small process-wide pool.
void submitToWorker(std::function<void()> job);
}  // namespace detail

// Runs `fn` on a worker of the scheduler (Scheduler::runOnWorker) and resumes on the loop with its result or
// exception. `fn` must not touch anything of the loop: no stores, no logger, no cells.
template <class Fn, class R = std::invoke_result_t<Fn>>
Task<R> runInBackground(Fn fn, Scheduler& s = Scheduler::current()) {
  Completer<R> c;
  Scheduler* sched = &s;
  sched->runOnWorker([fn = std::move(fn), c, sched]() mutable {
    // The result crosses threads in a shared box; the completer is only touched on the loop.
    auto box = std::make_shared<std::optional<std::conditional_t<std::is_void_v<R>, bool, R>>>();
    std::exception_ptr error;
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        box->emplace(true);
      } else {
        box->emplace(fn());
      }
    } catch (...) {
      error = std::current_exception();
    }
    sched->postFromAnyThread([c, box, error]() mutable {
      if (error) {
        c.tryCompleteError(error);
      } else if constexpr (std::is_void_v<R>) {
        c.tryComplete();
      } else {
        c.tryComplete(std::move(**box));
      }
    });
  });
  if constexpr (std::is_void_v<R>) {
    co_await c.future();
  } else {
    R result = co_await c.future();
    co_return result;
  }
}

}  // namespace base::async
