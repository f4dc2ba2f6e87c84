#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "base/async/errors.h"

namespace base::async {

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;       // nobody will await: free the frame at the end
  bool errorObserved = false;  // an awaiter or get() saw the error

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.detached) {
        if (p.error) reportUnhandledError(p.error);
        h.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  // Eager: the body runs up to its first suspension inside the call.
  std::suspend_never initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
};

}  // namespace detail

// A coroutine that starts when called and resumes its awaiter when done.
// Dropping a Task that is still running detaches it: it goes on, and an exception
// it ends with goes to the unhandled-error sink.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool isReady() const { return h_ && h_.done(); }
  bool hasError() const { return isReady() && h_.promise().error; }

  // Fire and forget.
  void detach() { release(); }

  // The result of a finished task (rethrows its error). Only for drivers and tests.
  decltype(auto) get() {
    auto& p = h_.promise();
    if (p.error) {
      p.errorObserved = true;
      std::rethrow_exception(p.error);
    }
    if constexpr (!std::is_void_v<T>) return std::move(*p.value);
  }

  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { h.promise().continuation = awaiting; }
    T await_resume() {
      auto& p = h.promise();
      if (p.error) {
        p.errorObserved = true;
        std::rethrow_exception(p.error);
      }
      if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{h_}; }
  Awaiter operator co_await() & noexcept { return Awaiter{h_}; }

 private:
  void release() {
    if (!h_) return;
    auto h = std::exchange(h_, {});
    auto& p = h.promise();
    if (h.done()) {
      if (p.error && !p.errorObserved) reportUnhandledError(p.error);
      h.destroy();
    } else {
      p.detached = true;
    }
  }

  Handle h_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

}  // namespace base::async
