#pragma once

// ObservableFuture<T>: a task seen as state. status() is Pending until the task ends, then
// Fulfilled (value() set) or Rejected (error() set); each is a tracked read, and the end
// notifies. Copies share the state; the task goes on when every copy is gone.

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/async/task.h"
#include "base/rx/graph.h"

namespace base::rx {

enum class FutureStatus { Pending, Fulfilled, Rejected };

template <class T>
class ObservableFuture {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  struct State {
    explicit State(std::string name) : atom(std::move(name)) {}
    detail::Atom atom;
    FutureStatus status = FutureStatus::Pending;
    std::optional<Stored> value;
    std::exception_ptr error;
  };

 public:
  explicit ObservableFuture(async::Task<T> task, std::string name = {}) : s_(std::make_shared<State>(std::move(name))) {
    if (!task.valid()) {
      s_->error = std::make_exception_ptr(std::logic_error("ObservableFuture: empty task"));
      s_->status = FutureStatus::Rejected;
      return;
    }
    watch(std::move(task), s_).detach();
  }

  // ---- tracked reads ----
  FutureStatus status() const {
    s_->atom.reportObserved();
    return s_->status;
  }
  bool pending() const { return status() == FutureStatus::Pending; }
  bool fulfilled() const { return status() == FutureStatus::Fulfilled; }
  bool rejected() const { return status() == FutureStatus::Rejected; }
  // The value once fulfilled (empty before, and when rejected).
  const std::optional<Stored>& value() const requires(!std::is_void_v<T>) {
    s_->atom.reportObserved();
    return s_->value;
  }
  std::exception_ptr error() const {
    s_->atom.reportObserved();
    return s_->error;
  }

  const std::string& name() const noexcept { return s_->atom.name(); }

 private:
  static async::Task<void> watch(async::Task<T> task, std::shared_ptr<State> s) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
        s->value.emplace();
      } else {
        s->value.emplace(co_await task);
      }
      s->status = FutureStatus::Fulfilled;
    } catch (...) {
      s->error = std::current_exception();
      s->status = FutureStatus::Rejected;
    }
    s->atom.reportChanged();
  }

  std::shared_ptr<State> s_;
};

}  // namespace base::rx
