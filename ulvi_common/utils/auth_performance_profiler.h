#pragma once

#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"

namespace ulvi {

namespace detail {
template <class>
struct TaskValue;
template <class T>
struct TaskValue<base::async::Task<T>> {
  using type = T;
};
}  // namespace detail

// Measures named steps of the login and of the start of the syncers, and the time from the start of
// a login until the room grid is first painted. Logs in PERF. Durations use the scheduler's monotonic
// time, so they are virtual under a manual scheduler.
class AuthPerformanceProfiler {
 public:
  using Duration = std::chrono::microseconds;

  AuthPerformanceProfiler() = default;
  AuthPerformanceProfiler(const AuthPerformanceProfiler&) = delete;
  AuthPerformanceProfiler& operator=(const AuthPerformanceProfiler&) = delete;

  // The process-wide profiler (also authProfiler()).
  static AuthPerformanceProfiler& instance();

  // Runs `action` (a callable returning a Task) between startStep and endStep. A failure still ends
  // the step and is passed on unchanged.
  template <class Fn, class TaskT = std::invoke_result_t<Fn&>>
  TaskT measureStep(std::string stepName, Fn action, std::string description = {});

  void startStep(const std::string& stepName, const std::string& description);
  void endStep(const std::string& stepName);
  std::optional<Duration> getElapsedTime(const std::string& stepName) const;
  // Running steps, in start order.
  std::vector<std::string> getActiveSteps() const;
  // Per measured step, in the order first measured: "description", "count", "total", "average",
  // "min", "max", "last" (durations as text).
  base::json::Json getPerformanceSummary() const;
  void reset();

  void startRoomsDisplayClock();
  void markRoomsDisplayed();

  // "250ms", "1s 500ms", "1m 1s 5ms".
  static std::string formatDuration(Duration d);

 private:
  struct Running {
    std::string name;
    base::async::TimePoint start;
  };
  struct Measured {
    std::string name;
    std::vector<Duration> durations;
  };

  std::vector<Running> running_;
  std::vector<Measured> measurements_;
  std::map<std::string, std::string> descriptions_;
  std::optional<base::async::TimePoint> roomsClockStart_;
  bool roomsDisplayed_ = false;
};

inline AuthPerformanceProfiler& authProfiler() { return AuthPerformanceProfiler::instance(); }

template <class Fn, class TaskT>
TaskT AuthPerformanceProfiler::measureStep(std::string stepName, Fn action, std::string description) {
  startStep(stepName, description);
  std::exception_ptr failure;
  using T = typename detail::TaskValue<TaskT>::type;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await action();
    } catch (...) {
      failure = std::current_exception();
    }
    endStep(stepName);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    try {
      result.emplace(co_await action());
    } catch (...) {
      failure = std::current_exception();
    }
    endStep(stepName);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

}  // namespace ulvi
