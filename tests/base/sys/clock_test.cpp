/*
 * Checks the replaceable clock and the conversion from UTC instants to local time of day.
 * ScopedClock makes a fake the current clock for one test, and time then moves only through
 * advance and set. The conversion tests name their zone, so they do not depend on the machine's
 * own setting, except the formatting one, which works around it.
 */
#include "base/sys/clock.h"

#include <gtest/gtest.h>

#include <regex>

using namespace base::sys;
using namespace std::chrono;

namespace {
system_clock::time_point utc(int y, unsigned m, unsigned d, int hh, int mm, int ss, int ms = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours(hh) + minutes(mm) + seconds(ss) + milliseconds(ms);
}
void expectTime(const LocalTimeOfDay& t, int h, int m, int s, int ms) {
  EXPECT_EQ(t.hour, h);
  EXPECT_EQ(t.minute, m);
  EXPECT_EQ(t.second, s);
  EXPECT_EQ(t.millisecond, ms);
}
}  // namespace

TEST(Clock, FakeStartsIn2026AndMovesOnlyWhenTold) {
  FakeClock clock;
  ScopedClock scoped(clock);
  EXPECT_EQ(Clock::current().now(), utc(2026, 1, 1, 0, 0, 0));
  // The same instant as a raw count, independent of utc(): 20454 days after 1 January 1970, times
  // 86400 seconds.
  EXPECT_EQ(Clock::current().now().time_since_epoch(), seconds(1767225600));
  clock.advance(milliseconds(1500));
  EXPECT_EQ(Clock::current().now(), utc(2026, 1, 1, 0, 0, 1, 500));
  clock.set(utc(2030, 6, 1, 12, 0, 0));
  EXPECT_EQ(Clock::current().now(), utc(2030, 6, 1, 12, 0, 0));
}

TEST(Clock, CurrentDefaultsToTheSystemClock) {
  const auto before = system_clock::now();
  const auto now = Clock::current().now();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, seconds(5));
}

TEST(Clock, LocalTimeOfDayInBrusselsAcrossDst) {
  const char* tz = "Europe/Brussels";
  expectTime(localTimeOfDay(utc(2026, 1, 15, 12, 0, 0, 7), tz), 13, 0, 0, 7);       // CET, +1
  expectTime(localTimeOfDay(utc(2026, 7, 1, 12, 30, 5, 250), tz), 14, 30, 5, 250);  // CEST, +2
  // Spring forward on 29 March 2026 at 01:00 UTC: 01:59:59 is followed by 03:00:00.
  expectTime(localTimeOfDay(utc(2026, 3, 29, 0, 59, 59, 999), tz), 1, 59, 59, 999);
  // Just one millisecond after the instant above, the local hour goes from 1 to 3.
  expectTime(localTimeOfDay(utc(2026, 3, 29, 1, 0, 0), tz), 3, 0, 0, 0);
  // Fall back on 25 October 2026 at 01:00 UTC: 02:30 happens twice.
  expectTime(localTimeOfDay(utc(2026, 10, 25, 0, 30, 0), tz), 2, 30, 0, 0);
  // 00:30 UTC still has offset +2 and 01:30 UTC already has +1, so both read 02:30.
  expectTime(localTimeOfDay(utc(2026, 10, 25, 1, 30, 0), tz), 2, 30, 0, 0);
  // An unknown zone falls back to UTC; times before 1970 keep a positive millisecond.
  expectTime(localTimeOfDay(utc(2026, 7, 1, 12, 0, 0), "No/Such_Zone"), 12, 0, 0, 0);
  // This is 100 ms before the epoch. Rounding toward zero would give millisecond -100, so the
  // split has to round down.
  expectTime(localTimeOfDay(utc(1969, 12, 31, 23, 59, 59, 900), "UTC"), 23, 59, 59, 900);
}

TEST(Clock, FormatLocalTimeOfDayMillis) {
  const auto t = utc(2026, 7, 1, 12, 30, 5, 42);
  const std::string s = formatLocalTimeOfDayMillis(t);
  EXPECT_TRUE(std::regex_match(s, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << s;
  const auto l = localTimeOfDay(t);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%02d:%02d:%02d.%03d", l.hour, l.minute, l.second, l.millisecond);
  EXPECT_EQ(s, expected);
  // Seconds and milliseconds can be fixed here because the zone offset shifts only hours and
  // minutes; 42 is padded to 042.
  EXPECT_EQ(s.substr(5), ":05.042");
}
