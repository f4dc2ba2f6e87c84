#pragma once

#include <chrono>
#include <string>

namespace base::sys {

// Wall-clock time (dates, log stamps, expiries shown to people). Durations and timers use the
// monotonic time of base::async::Scheduler instead.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;

  // The installed clock, else the system clock.
  static Clock& current();
  // Installs `c` (nullptr restores the system clock) and returns the previous one.
  static Clock* setCurrent(Clock* c);
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// Time that only moves when the test moves it.
class FakeClock final : public Clock {
 public:
  // 2026-01-01T00:00:00Z.
  static constexpr std::chrono::system_clock::time_point defaultStart() {
    return std::chrono::sys_days{std::chrono::year{2026} / std::chrono::January / 1};
  }

  explicit FakeClock(std::chrono::system_clock::time_point start = defaultStart()) : now_(start) {}

  std::chrono::system_clock::time_point now() const override { return now_; }
  void set(std::chrono::system_clock::time_point t) { now_ = t; }
  void advance(std::chrono::milliseconds d) { now_ += d; }

 private:
  std::chrono::system_clock::time_point now_;
};

// Installs a clock for a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) : previous_(Clock::setCurrent(&c)) {}
  ~ScopedClock() { Clock::setCurrent(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

struct LocalTimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The time of day of `t` in zone `tz` (an IANA identifier such as "Europe/Brussels"; nullptr is the
// local zone), through GLib's GDateTime/GTimeZone. An unknown identifier falls back to UTC.
LocalTimeOfDay localTimeOfDay(std::chrono::system_clock::time_point t, const char* tz = nullptr);

// "HH:MM:SS.mmm" in local time, for log lines.
std::string formatLocalTimeOfDayMillis(std::chrono::system_clock::time_point t);

}  // namespace base::sys
