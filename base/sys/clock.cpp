/*
 * Hands out a process-wide wall clock that can be swapped, and turns time points into a local time
 * of day. The installed pointer is borrowed, so whoever installs a clock keeps it alive until
 * another replaces it. Formatting goes through the zone conversion with the local zone.
 */
#include "base/sys/clock.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>

namespace base::sys {
namespace {
Clock* installedClock = nullptr;
}  // namespace

Clock& Clock::current() {
  if (installedClock) return *installedClock;
  static SystemClock system;
  return system;
}

Clock* Clock::setCurrent(Clock* c) {
  auto* previous = installedClock;
  installedClock = c;
  return previous;
}

LocalTimeOfDay localTimeOfDay(std::chrono::system_clock::time_point t, const char* tz) {
  using namespace std::chrono;
  // Floor, so that times before 1970 still get a millisecond part in [0, 999].
  const auto ms = floor<milliseconds>(t).time_since_epoch().count();
  std::int64_t secs = ms / 1000;
  std::int64_t millis = ms % 1000;
  // Division truncates toward zero, so a negative count borrows a second: -1 ms gives secs 0 and
  // millis -1, then 999 and -1, which is 23:59:59.999 UTC.
  if (millis < 0) {
    millis += 1000;
    secs -= 1;
  }

  GTimeZone* zone = tz ? g_time_zone_new_identifier(tz) : g_time_zone_new_local();
  if (!zone) zone = g_time_zone_new_utc();
  LocalTimeOfDay out;
  out.millisecond = static_cast<int>(millis);
  GDateTime* utc = g_date_time_new_from_unix_utc(secs);
  // GLib returns null for a time outside its date range; hour, minute and second then stay 0 while
  // the millisecond is kept.
  GDateTime* local = utc ? g_date_time_to_timezone(utc, zone) : nullptr;
  if (local) {
    out.hour = g_date_time_get_hour(local);
    out.minute = g_date_time_get_minute(local);
    out.second = g_date_time_get_second(local);
    g_date_time_unref(local);
  }
  if (utc) g_date_time_unref(utc);
  g_time_zone_unref(zone);
  return out;
}

std::string formatLocalTimeOfDayMillis(std::chrono::system_clock::time_point t) {
  const auto l = localTimeOfDay(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", l.hour, l.minute, l.second, l.millisecond);
  return buf;
}

}  // namespace base::sys
