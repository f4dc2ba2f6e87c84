#pragma once

#include <concepts>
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

// The task's result, or TimeoutError after `limit`. The task itself keeps running (and holds what it
// holds); prefer the form below, which stops it.
template <class T>
Task<T> withTimeout(Task<T> task, Millis limit, Scheduler& s = Scheduler::current()) {
  Completer<T> c;
  auto timer = s.after(limit, [c]() mutable { c.tryCompleteError(std::make_exception_ptr(TimeoutError())); });
  detail::forward(std::move(task), c).detach();
  co_return co_await c.future();
}

namespace detail {
template <class R>
struct TaskValue;
template <class T>
struct TaskValue<Task<T>> {
  using type = T;
};

template <class T>
Task<T> cancelOnTimeout(Task<T> task, CancellationSource source, Millis limit, Scheduler& s) {
  Completer<T> c;
  auto timer = s.after(limit, [c, source]() mutable {
    // Locals: resuming the waiter may free this callback.
    Completer<T> result = c;
    CancellationSource inner = source;
    if (result.tryCompleteError(std::make_exception_ptr(TimeoutError()))) inner.cancel();
  });
  forward(std::move(task), c).detach();
  co_return co_await c.future();
}
}  // namespace detail

// `start(token)`'s result, or TimeoutError after `limit`; when it gives up, the token is cancelled so the
// inner task ends (and lets go of its frame and its connection) instead of living on. `start` runs at
// once, inside a CancellationScope of the same token, so what it begins without taking a token by
// argument (a REST operation) is cancelled too. `start` may also take no argument.
//   auto send = [&](CancellationToken t) { request.cancel = t; return client->send(request); };
//   auto response = co_await withTimeout(send, limit);
template <class F>
requires std::invocable<F&, CancellationToken> || std::invocable<F&>
auto withTimeout(F&& start, Millis limit, Scheduler& s = Scheduler::current()) {
  CancellationSource source;
  auto task = [&] {
    CancellationScope scope(source.token());
    if constexpr (std::invocable<F&, CancellationToken>) {
      return start(source.token());
    } else {
      return start();
    }
  }();
  using T = typename detail::TaskValue<decltype(task)>::type;
  return detail::cancelOnTimeout<T>(std::move(task), std::move(source), limit, s);
}

}  // namespace base::async
