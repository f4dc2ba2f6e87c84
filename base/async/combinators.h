#pragma once

#include <vector>

#include "base/async/cancellation.h"
#include "base/async/completer.h"
#include "base/async/outcome.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace base::async {

// Resumes after `d` on the scheduler; a cancelled token ends it early with CancelledError.
Task<void> delay(Millis d, CancellationToken token = {}, Scheduler& s = Scheduler::current());

// Gives the loop one turn.
Task<void> yieldOnce(Scheduler& s = Scheduler::current());

// The task's value or error, never thrown: the one place that catches into an exception_ptr, since a
// coroutine may not co_await inside a catch handler (`auto r = co_await settle(save()); if (!r.hasValue())
// co_await report(r.error());`).
template <class T>
Task<Outcome<T>> settle(Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return Outcome<void>();
    } else {
      co_return Outcome<T>(co_await std::move(task));
    }
  } catch (...) {
    co_return Outcome<T>(std::current_exception());
  }
}

// Waits for every task and keeps each one's value or error, in order.
template <class T>
Task<std::vector<Outcome<T>>> whenAll(std::vector<Task<T>> tasks) {
  std::vector<Outcome<T>> out;
  out.reserve(tasks.size());
  for (auto& t : tasks) out.push_back(co_await settle(std::move(t)));
  co_return out;
}

namespace detail {
template <class T>
Task<void> forward(Task<T> task, Completer<T> c) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      c.tryComplete();
    } else {
      c.tryComplete(co_await std::move(task));
    }
  } catch (...) {
    // After a time-out the late error has nobody to go to; it is dropped on purpose.
    c.tryCompleteError(std::current_exception());
  }
}
}  // namespace detail

// The task's result, or TimeoutError after `limit`. The task itself keeps running;
// pass it a token and cancel that when it should stop.
template <class T>
Task<T> withTimeout(Task<T> task, Millis limit, Scheduler& s = Scheduler::current()) {
  Completer<T> c;
  auto timer = s.after(limit, [c]() mutable { c.tryCompleteError(std::make_exception_ptr(TimeoutError())); });
  detail::forward(std::move(task), c).detach();
  co_return co_await c.future();
}

}  // namespace base::async
