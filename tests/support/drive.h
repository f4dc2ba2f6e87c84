#pragma once

#include <functional>
#include <stdexcept>

#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "tests/support/function_ref.h"

namespace tevra::test {

using base::async::Millis;

// Runs the manual scheduler (advancing virtual time, and waiting for background
// workers when nothing else is pending) until `done` or until `bound` of virtual time.
bool pumpManual(base::async::ManualScheduler& s, FunctionRef<bool()> done, Millis bound = Millis(24L * 3600 * 1000));
// Iterates the default GLib main context until `done` or until `bound` of real time.
bool pumpGlib(FunctionRef<bool()> done, Millis bound = Millis(10000));

// Whether a task is done, as one type for every Task<T>: a `[&] { return task.isReady(); }` made a lambda type
// per T, and each instantiated the std::function it was passed as (some twenty functions per T in every file
// that drives tasks); this instantiates one small function per T.
struct TaskReady {
  bool (*ready)(const void* task);
  const void* task;
  bool operator()() const { return ready(task); }
};
template <class T>
TaskReady taskReady(const base::async::Task<T>& task) {
  return {[](const void* t) { return static_cast<const base::async::Task<T>*>(t)->isReady(); }, &task};
}

// Drives a task to completion and gives its result (rethrows its error).
// Throws std::runtime_error when the bound passes first.
template <class T>
decltype(auto) drive(base::async::ManualScheduler& s, base::async::Task<T>& task,
                     Millis bound = Millis(24L * 3600 * 1000)) {
  if (!pumpManual(s, taskReady(task), bound)) throw std::runtime_error("task did not finish in time");
  return task.get();
}
template <class T>
decltype(auto) drive(base::async::ManualScheduler& s, base::async::Task<T>&& task,
                     Millis bound = Millis(24L * 3600 * 1000)) {
  auto t = std::move(task);
  if (!pumpManual(s, taskReady(t), bound)) throw std::runtime_error("task did not finish in time");
  if constexpr (std::is_void_v<T>) {
    t.get();
  } else {
    return T(t.get());
  }
}
template <class T>
decltype(auto) driveGlib(base::async::Task<T>& task, Millis bound = Millis(10000)) {
  if (!pumpGlib(taskReady(task), bound)) throw std::runtime_error("task did not finish in time");
  return task.get();
}
template <class T>
decltype(auto) driveGlib(base::async::Task<T>&& task, Millis bound = Millis(10000)) {
  auto t = std::move(task);
  if (!pumpGlib(taskReady(t), bound)) throw std::runtime_error("task did not finish in time");
  if constexpr (std::is_void_v<T>) {
    t.get();
  } else {
    return T(t.get());
  }
}

}  // namespace tevra::test
