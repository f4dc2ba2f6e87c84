#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace base::async {

// Raised by withTimeout when the deadline passes first.
class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& what = "operation timed out") : std::runtime_error(what) {}
};

// Raised by an awaitable whose cancellation token was cancelled.
class CancelledError : public std::runtime_error {
 public:
  explicit CancelledError(const std::string& what = "operation cancelled") : std::runtime_error(what) {}
};

// Where the exception of a task nobody awaited ends up. One per process;
// the default prints to stderr, the logger takes it over, tests turn it into a failure.
using UnhandledErrorSink = std::function<void(std::exception_ptr)>;

// Installs a sink and returns the previous one (an empty sink restores the default).
UnhandledErrorSink setUnhandledErrorSink(UnhandledErrorSink sink);
void reportUnhandledError(std::exception_ptr error) noexcept;

// Text of an exception_ptr, for logs.
std::string describeError(const std::exception_ptr& error);

// Restores the previous sink when it goes out of scope.
class ScopedUnhandledErrorSink {
 public:
  explicit ScopedUnhandledErrorSink(UnhandledErrorSink sink) : previous_(setUnhandledErrorSink(std::move(sink))) {}
  ~ScopedUnhandledErrorSink() { setUnhandledErrorSink(std::move(previous_)); }
  ScopedUnhandledErrorSink(const ScopedUnhandledErrorSink&) = delete;
  ScopedUnhandledErrorSink& operator=(const ScopedUnhandledErrorSink&) = delete;

 private:
  UnhandledErrorSink previous_;
};

}  // namespace base::async
