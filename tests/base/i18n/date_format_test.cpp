#include "base/i18n/date_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/i18n/local_time.h"

using namespace base::i18n;
using namespace std::chrono;

namespace {
// Monday 14 December 2026, 13:05:09 UTC (14:05 in Brussels, CET).
const TimePoint kMonday = sys_days{2026y / December / 14} + 13h + 5min + 9s;
// Sunday 28 June 2026, 22:30 UTC: already Monday 00:30 in Brussels (CEST).
const TimePoint kSummerNight = sys_days{2026y / June / 28} + 22h + 30min;
}  // namespace

TEST(FormatDate, Table) {
  struct Case {
    TimePoint t;
    const char* pattern;
    const char* locale;
    const char* zone;
    const char* expected;
  };
  const Case cases[] = {
      {kMonday, "EEEE d MMMM yyyy", "en", "Europe/Brussels", "Monday 14 December 2026"},
      {kMonday, "EEEE d MMMM yyyy", "fr", "Europe/Brussels", "lundi 14 décembre 2026"},
      {kMonday, "EEEE d MMMM yyyy", "nl", "Europe/Brussels", "maandag 14 december 2026"},
      {kMonday, "dd/MM/yyyy HH:mm:ss", "fr", "Europe/Brussels", "14/12/2026 14:05:09"},
      {kMonday, "dd/MM/yyyy HH:mm:ss", "fr", "UTC", "14/12/2026 13:05:09"},
      {kMonday, "HH:mm", "nl-BE", "UTC", "13:05"},
      {kSummerNight, "EEEE HH:mm", "en", "UTC", "Sunday 22:30"},
      {kSummerNight, "EEEE HH:mm", "en", "Europe/Brussels", "Monday 00:30"},
      {kSummerNight, "EEE d MMM", "nl", "Europe/Brussels", "ma 29 jun"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatDate(c.t, c.pattern, c.locale, c.zone), c.expected)
        << c.pattern << " " << c.locale << " " << c.zone;
  }
}

TEST(FormatDate, Skeleton) {
  EXPECT_EQ(bestDatePattern("yMMMd", "en"), "MMM d, y");
  EXPECT_EQ(formatDateSkeleton(kMonday, "yMMMd", "en", "UTC"), "Dec 14, 2026");
  EXPECT_EQ(formatDateSkeleton(kMonday, "yMMMd", "fr", "UTC"), "14 déc. 2026");
  EXPECT_EQ(formatDateSkeleton(kMonday, "Hm", "nl", "Europe/Brussels"), "14:05");
}

TEST(FormatDate, EmptyZoneIsTheLocalZone) {
  EXPECT_EQ(formatDate(kMonday, "yyyy-MM-dd HH:mm", "en"),
            formatDate(kMonday, "yyyy-MM-dd HH:mm", "en", localTimeZoneId()));
}

TEST(FormatDate, UnknownZoneThrows) {
  EXPECT_THROW((void)formatDate(kMonday, "HH:mm", "en", "Mars/Olympus"), std::invalid_argument);
}
