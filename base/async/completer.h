#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/async/task.h"

namespace base::async {

// Completes a future from the outside (a signal, a callback). Copies share one state.
// Waiters resume synchronously inside complete(), on the caller's stack.
template <class T = void>
class Completer {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    std::optional<Stored> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    bool done() const { return value.has_value() || error != nullptr; }
  };

  // Holds a plain pointer: the waiting frame owns the state (owning temporaries inside
  // co_await expressions are fragile with g++ 12).
  struct Awaiter {
    State* s;
    bool await_ready() const noexcept { return s->done(); }
    void await_suspend(std::coroutine_handle<> h) { s->waiters.push_back(h); }
    void await_resume() const noexcept {}
  };

 public:
  Completer() : s_(std::make_shared<State>()) {}

  bool isCompleted() const { return s_->done(); }

  // Completing twice is a programming error; tryComplete is for races.
  template <class... U>
  void complete(U&&... v) {
    if (!tryComplete(std::forward<U>(v)...)) throw std::logic_error("Completer already completed");
  }
  void completeError(std::exception_ptr e) {
    if (!tryCompleteError(std::move(e))) throw std::logic_error("Completer already completed");
  }
  template <class... U>
  bool tryComplete(U&&... v) {
    if (s_->done()) return false;
    s_->value.emplace(std::forward<U>(v)...);
    resumeAll();
    return true;
  }
  bool tryCompleteError(std::exception_ptr e) {
    if (s_->done()) return false;
    s_->error = std::move(e);
    resumeAll();
    return true;
  }

  // Each call gives a task that finishes with the completion. Several may wait.
  Task<T> future() const { return waitOn(s_); }

 private:
  static Task<T> waitOn(std::shared_ptr<State> s) {
    co_await Awaiter{s.get()};
    if (s->error) std::rethrow_exception(s->error);
    if constexpr (!std::is_void_v<T>) {
      if constexpr (std::is_copy_constructible_v<T>) {
        co_return *s->value;
      } else {
        co_return std::move(*s->value);
      }
    }
  }

  void resumeAll() {
    auto keep = s_;  // a waiter may drop the last Completer
    auto waiters = std::move(keep->waiters);
    keep->waiters.clear();
    for (auto h : waiters) h.resume();
  }

  std::shared_ptr<State> s_;
};

}  // namespace base::async
