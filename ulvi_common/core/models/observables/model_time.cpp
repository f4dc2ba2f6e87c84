/*
 * Turns wire date-times into points on the system clock and back, so that local and UTC values can
 * be compared with each other. isPast goes through instantOf, while localNow runs the opposite way
 * and yields a value not marked UTC.
 */
#include "ulvi_common/core/models/observables/model_time.h"

#include <ctime>

#include "base/sys/clock.h"

namespace ulvi {

std::chrono::system_clock::time_point instantOf(const wire::DateTime& value) {
  using namespace std::chrono;
  if (value.utc) return system_clock::time_point(microseconds(value.micros));
  const wire::CivilTime c = wire::civilTimeOf(value);
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  tm.tm_year = static_cast<int>(c.year - 1900);
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;  // let the zone's rules decide daylight saving
  const std::time_t seconds = std::mktime(&tm);
  // mktime works in whole seconds, so the microseconds are added afterwards.
  return system_clock::from_time_t(seconds) + microseconds(c.micro);
}

// Strict: a value equal to the current time is not yet past.
bool isPast(const wire::DateTime& value) { return base::sys::Clock::current().now() > instantOf(value); }

wire::DateTime localNow() {
  using namespace std::chrono;
  const auto now = base::sys::Clock::current().now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  const auto micro = duration_cast<microseconds>(now - system_clock::from_time_t(seconds)).count();
  wire::CivilTime c{.year = tm.tm_year + 1900,
                    .month = tm.tm_mon + 1,
                    .day = tm.tm_mday,
                    .hour = tm.tm_hour,
                    .minute = tm.tm_min,
                    .second = tm.tm_sec,
                    .micro = static_cast<int>(micro)};
  return wire::dateTimeOf(c, false);
}

}  // namespace ulvi
