/*
 * Splits an instant into whole seconds, which GLib turns into local calendar fields, and a
 * fraction, which is printed separately.
 */
#include "ulvi_common/utils/local_iso_time.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>

namespace ulvi {

std::string formatLocalIso8601(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const std::int64_t us = floor<microseconds>(t).time_since_epoch().count();
  // Floor division, so that instants before 1970 keep a sub-second fraction in [0, 999999].
  std::int64_t secs = us / 1'000'000;
  std::int64_t frac = us % 1'000'000;
  // One microsecond before 1970 gives secs 0 and frac -1, which become -1 and 999999.
  if (frac < 0) {
    frac += 1'000'000;
    secs -= 1;
  }
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // GLib returns null for a time it cannot represent; the 1970 defaults above are then printed
  // with the real fraction.
  if (GDateTime* local = g_date_time_new_from_unix_local(secs)) {
    g_date_time_get_ymd(local, &year, &month, &day);
    hour = g_date_time_get_hour(local);
    minute = g_date_time_get_minute(local);
    second = g_date_time_get_second(local);
    g_date_time_unref(local);
  }
  char buf[48];
  const int millis = static_cast<int>(frac / 1000);
  const int micros = static_cast<int>(frac % 1000);
  // A fraction of 42017 splits into 42 and 17 and prints ".042017"; 42000 prints ".042".
  if (micros != 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%03d", year, month, day, hour, minute, second,
                  millis, micros);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  millis);
  }
  return buf;
}

}  // namespace ulvi
