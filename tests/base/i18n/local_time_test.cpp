#include "base/i18n/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/i18n/date_format.h"

using namespace base::i18n;
using namespace std::chrono;

namespace {

constexpr const char* kBrussels = "Europe/Brussels";

// An instant given in UTC.
TimePoint utc(year_month_day date, hours h, minutes m = 0min) { return sys_days{date} + h + m; }

}  // namespace

// In 2026 Brussels goes to summer time on 29 March at 01:00 UTC (02:00 -> 03:00) and back on
// 25 October at 01:00 UTC (03:00 -> 02:00).

TEST(LocalTime, ToLocal) {
  const TimePoint t = utc(2026y / December / 14, 13h, 5min) + 9s + 250ms;
  EXPECT_EQ(toLocal(t, kBrussels), (LocalDateTime{2026, 12, 14, 14, 5, 9, 250, 1, 3600}));
  EXPECT_EQ(toLocal(t, "UTC"), (LocalDateTime{2026, 12, 14, 13, 5, 9, 250, 1, 0}));
  EXPECT_EQ(toLocal(utc(2026y / July / 1, 22h), kBrussels), (LocalDateTime{2026, 7, 2, 0, 0, 0, 0, 4, 7200}));
  // Before 1970: milliseconds still count up within the second.
  EXPECT_EQ(toLocal(sys_days{1969y / December / 31} + 23h + 59min + 59s + 750ms, "UTC"),
            (LocalDateTime{1969, 12, 31, 23, 59, 59, 750, 3, 0}));
}

TEST(LocalTime, Weekday) {
  EXPECT_EQ(base::i18n::weekday(utc(2026y / December / 14, 12h), kBrussels), 1);
  EXPECT_EQ(base::i18n::weekday(utc(2026y / December / 13, 12h), kBrussels), 7);
  // 23:30 UTC on Sunday is already Monday in Brussels.
  EXPECT_EQ(base::i18n::weekday(utc(2026y / December / 13, 23h, 30min), "UTC"), 7);
  EXPECT_EQ(base::i18n::weekday(utc(2026y / December / 13, 23h, 30min), kBrussels), 1);
}

TEST(LocalTime, FromLocal) {
  struct Case {
    int y, mo, d, h, mi;
    TimePoint expected;
  };
  const Case cases[] = {
      {2026, 12, 14, 14, 5, utc(2026y / December / 14, 13h, 5min)},
      {2026, 7, 2, 0, 0, utc(2026y / July / 1, 22h)},
      {2026, 3, 29, 1, 59, utc(2026y / March / 29, 0h, 59min)},
      {2026, 3, 29, 2, 30, utc(2026y / March / 29, 1h, 30min)},  // skipped: read as 03:30 CEST
      {2026, 3, 29, 3, 0, utc(2026y / March / 29, 1h)},
      {2026, 10, 25, 2, 30, utc(2026y / October / 25, 0h, 30min)},  // twice: the earlier (CEST)
      {2026, 10, 25, 3, 0, utc(2026y / October / 25, 2h)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromLocal(c.y, c.mo, c.d, c.h, c.mi, 0, kBrussels), c.expected)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
  }
  EXPECT_EQ(fromLocal(2026, 3, 29, 2, 30, 0, "UTC"), utc(2026y / March / 29, 2h, 30min));
  EXPECT_THROW((void)fromLocal(2026, 2, 29, 0, 0, 0, kBrussels), std::invalid_argument);
  EXPECT_THROW((void)fromLocal(2026, 13, 1, 0, 0, 0, kBrussels), std::invalid_argument);
  EXPECT_THROW((void)fromLocal(2026, 1, 1, 24, 0, 0, kBrussels), std::invalid_argument);
}

TEST(LocalTime, LocalMidnight) {
  struct Case {
    TimePoint t;
    TimePoint expected;
  };
  const Case cases[] = {
      {utc(2026y / December / 14, 13h), utc(2026y / December / 13, 23h)},
      {utc(2026y / December / 13, 23h), utc(2026y / December / 13, 23h)},  // exactly midnight
      {utc(2026y / December / 13, 22h, 59min), utc(2026y / December / 12, 23h)},
      {utc(2026y / March / 29, 14h), utc(2026y / March / 28, 23h)},  // a 23-hour day
      {utc(2026y / March / 30, 6h), utc(2026y / March / 29, 22h)},
      {utc(2026y / October / 25, 17h), utc(2026y / October / 24, 22h)},  // a 25-hour day
      {utc(2026y / October / 26, 6h), utc(2026y / October / 25, 23h)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localMidnight(c.t, kBrussels), c.expected) << c.t.time_since_epoch().count();
  }
  EXPECT_EQ(localMidnight(utc(2026y / March / 29, 14h), "UTC"), utc(2026y / March / 29, 0h));
}

TEST(LocalTime, AddLocalDays) {
  struct Case {
    TimePoint t;
    int days;
    TimePoint expected;
  };
  const Case cases[] = {
      // 12:00 local on both sides of the March change: 23 hours later.
      {utc(2026y / March / 28, 11h), 1, utc(2026y / March / 29, 10h)},
      {utc(2026y / March / 29, 10h), -1, utc(2026y / March / 28, 11h)},
      // ... and of the October change: 25 hours later.
      {utc(2026y / October / 24, 10h), 1, utc(2026y / October / 25, 11h)},
      {utc(2026y / October / 20, 10h), 7, utc(2026y / October / 27, 11h)},
      {utc(2026y / December / 14, 11h), 0, utc(2026y / December / 14, 11h)},
      {utc(2026y / December / 14, 11h), 30, utc(2027y / January / 13, 11h)},
      // 02:30 on 28 March does not exist the day after: 03:30 CEST.
      {utc(2026y / March / 28, 1h, 30min), 1, utc(2026y / March / 29, 1h, 30min)},
      // 02:30 on 25 October happens twice: the one with the same offset as the start.
      {utc(2026y / October / 24, 0h, 30min), 1, utc(2026y / October / 25, 0h, 30min)},
      {utc(2026y / October / 26, 1h, 30min), -1, utc(2026y / October / 25, 1h, 30min)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addLocalDays(c.t, c.days, kBrussels), c.expected) << c.t.time_since_epoch().count() << " + " << c.days;
  }
  // Sub-second parts are kept; in UTC a day is always 24 hours.
  const TimePoint t = utc(2026y / March / 28, 11h) + 123456us;
  EXPECT_EQ(addLocalDays(t, 1, kBrussels) - t, 23h);
  EXPECT_EQ(addLocalDays(t, 1, "UTC") - t, 24h);
}

TEST(LocalTime, InvalidZone) {
  EXPECT_TRUE(isValidTimeZone(kBrussels));
  EXPECT_TRUE(isValidTimeZone("UTC"));
  EXPECT_FALSE(isValidTimeZone("Mars/Olympus"));
  EXPECT_FALSE(isValidTimeZone(""));
  EXPECT_THROW((void)toLocal(system_clock::now(), "Mars/Olympus"), std::invalid_argument);
  EXPECT_THROW((void)addLocalDays(system_clock::now(), 1, "Mars/Olympus"), std::invalid_argument);
}

TEST(LocalTime, LocalZoneFollowsTz) {
  const char* previous = std::getenv("TZ");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("TZ", kBrussels, 1);
  const TimePoint t = utc(2026y / December / 14, 13h, 5min);
  EXPECT_EQ(localTimeZoneId(), kBrussels);
  EXPECT_EQ(toLocal(t).utcOffsetSeconds, 3600);
  EXPECT_EQ(formatDate(t, "HH:mm", "en"), "14:05");
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  EXPECT_FALSE(localTimeZoneId().empty());
}
