#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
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
// The result is moved to the caller, never copied: a decoded fleet answer is tens of megabytes, and a copy
// kept in a completer outlived the merge.
template <class Fn, class R = std::invoke_result_t<Fn>>
Task<R> runInBackground(Fn fn, Scheduler& s = Scheduler::current()) {
  using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
  // The result crosses threads in a shared box, written before the completion is posted and read after it
  // ran; the completer is only touched on the loop.
  struct Box {
    std::optional<Value> value;
    std::exception_ptr error;
  };
  auto box = std::make_shared<Box>();
  Completer<void> c;
  Scheduler* sched = &s;
  sched->runOnWorker([fn = std::move(fn), c, box, sched]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        box->value.emplace(true);
      } else {
        box->value.emplace(fn());
      }
    } catch (...) {
      box->error = std::current_exception();
    }
    sched->postFromAnyThread([c]() mutable { c.tryComplete(); });
  });
  co_await c.future();
  if (box->error) std::rethrow_exception(box->error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*box->value);
}

}  // namespace base::async
