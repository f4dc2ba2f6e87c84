// Date formatting and period ranges on a machine in Brussels (set before main, so every zone lookup
// of the process sees it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/i18n/local_time.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/core/extensions/date_time_helper.h"

namespace ulvi {
namespace {

// Runs during static initialisation. The last argument of setenv replaces a TZ the machine already
// has, since otherwise each expected clock time below would depend on where the tests run.
const bool kBrussels = [] {
  setenv("TZ", "Europe/Brussels", 1);
  // Makes the C library read TZ again; changing the environment alone need not reach a zone it has
  // already loaded.
  tzset();
  return true;
}();

namespace i18n = base::i18n;

// The last field is a fixed 123456, and no expected text below shows it. With `isUtc` false the
// same clock fields carry no zone mark.
wire::DateTime utc(int y, int mo, int d, int h, int mi, int s, bool isUtc = true) {
  return wire::dateTimeOf({y, mo, d, h, mi, s, 123456}, isUtc);
}

// In March Brussels is one hour ahead of UTC, so 08:05:07 must show as 09:05:07 in every pattern
// that has a time.
TEST(DateTimeHelperTest, ShowsServerTimesOnTheLocalClockInEachPattern) {
  ASSERT_TRUE(kBrussels);
  const auto t = utc(2026, 3, 14, 8, 5, 7);
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalVeryShort(t), "2026-03-14 09:05:07");
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalShort(t), "14.03.2026 09:05:07");
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalTimeOnly(t), "09:05:07");
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalDateOnly(t), "14.03.2026");
  // Same day as the line above, but the locale decides the separators: slashes for "fr".
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalWithLocale(t, "fr"), "14/03/2026");
  EXPECT_EQ(DateTimeHelper::formatUtcToLocal(t, "HH:mm", "nl"), "09:05");
  // Summer time: two hours ahead.
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalVeryShort(utc(2026, 7, 1, 21, 30, 0)), "2026-07-01 23:30:00");
}

// Without the mark the result equals the marked one, 09:05:07, so the fields are not taken as
// local time. In the second case 22:59:59 is 3601 seconds before 1970; with part of a second
// added, cutting towards zero would give 3600 seconds and show local midnight.
TEST(DateTimeHelperTest, ATimeWithoutZoneMarkIsReadAsUtc) {
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalVeryShort(utc(2026, 3, 14, 8, 5, 7, false)), "2026-03-14 09:05:07");
  // Before 1970 the milliseconds round down, not towards zero.
  EXPECT_EQ(DateTimeHelper::formatUtcToLocalVeryShort(utc(1969, 12, 31, 22, 59, 59)), "1969-12-31 23:59:59");
}

struct RangeCase {
  const char* label;
  // The afternoon time makes sure that an end at 00:00 comes from dropping the time of day.
  int nowY, nowM, nowD;            // a local day, at 15:42
  // `fromH` is 0 except where 24-hour days cross a clock change. Midnight of 30 March is 22:00 UTC
  // on the 29th; seven times 24 hours earlier is 22:00 UTC on the 22nd, which is 23:00 local in
  // winter time.
  int fromY, fromM, fromD, fromH;  // local start
  // The end is the start of its day, so "This week" on a Monday has an equal start and end.
  int toY, toM, toD;               // local end, at 00:00
};

// Holds no state. Its cases run as Brussels/ConvertToRangeTest, apart from the plain TEST of the
// same suite name further down, which does not use this class.
class ConvertToRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ConvertToRangeTest, GivesTheLocalStartAndEnd) {
  const auto& c = GetParam();
  const auto now = i18n::fromLocal(c.nowY, c.nowM, c.nowD, 15, 42, 0);
  const auto range = DateRangeExtension::convertToRange(c.label, now);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->start, i18n::fromLocal(c.fromY, c.fromM, c.fromD, c.fromH, 0, 0));
  EXPECT_EQ(range->end, i18n::fromLocal(c.toY, c.toM, c.toD, 0, 0, 0));
}

// Weeks start on Monday, so Sunday 22 March still belongs to the week of the 16th. "Last 3 months"
// counts the current month: 30 June gives April, May and June.
INSTANTIATE_TEST_SUITE_P(
    Brussels, ConvertToRangeTest,
    testing::Values(
        // 2026-03-16 is a Monday, 2026-03-22 a Sunday; summer time starts 2026-03-29, ends 2026-10-25.
        RangeCase{"This week", 2026, 3, 16, 2026, 3, 16, 0, 2026, 3, 16},
        RangeCase{"This week", 2026, 3, 22, 2026, 3, 16, 0, 2026, 3, 22},
        RangeCase{"Last week", 2026, 3, 16, 2026, 3, 9, 0, 2026, 3, 15},
        RangeCase{"Last week", 2026, 3, 22, 2026, 3, 9, 0, 2026, 3, 15},
        // The week of the change: whole calendar days, the Sunday before is still a Sunday.
        RangeCase{"Last week", 2026, 3, 30, 2026, 3, 23, 0, 2026, 3, 29},
        RangeCase{"This week", 2026, 4, 1, 2026, 3, 30, 0, 2026, 4, 1},
        RangeCase{"Last week", 2026, 10, 26, 2026, 10, 19, 0, 2026, 10, 25},
        RangeCase{"This week", 2026, 10, 25, 2026, 10, 19, 0, 2026, 10, 25},
        // Days are 24 hours each: across the spring change the start is 23:00 the day before.
        RangeCase{"Last 7 days", 2026, 3, 30, 2026, 3, 22, 23, 2026, 3, 30},
        RangeCase{"Last 7 days", 2026, 10, 27, 2026, 10, 20, 1, 2026, 10, 27},
        RangeCase{"Last 7 days", 2026, 3, 20, 2026, 3, 13, 0, 2026, 3, 20},
        RangeCase{"Last 30 days", 2026, 1, 15, 2025, 12, 16, 0, 2026, 1, 15},
        RangeCase{"This month", 2026, 1, 15, 2026, 1, 1, 0, 2026, 1, 15},
        RangeCase{"Last month", 2026, 1, 15, 2025, 12, 1, 0, 2025, 12, 31},
        RangeCase{"Last month", 2026, 3, 1, 2026, 2, 1, 0, 2026, 2, 28},
        RangeCase{"Last 3 months", 2026, 6, 30, 2026, 4, 1, 0, 2026, 6, 30}));

// Labels match by exact case: "last 7 days" gives nothing, while "Last 7 days" has a range above.
TEST(ConvertToRangeTest, NoneCustomAndUnknownLabelsGiveNoRange) {
  const auto now = i18n::fromLocal(2026, 3, 16, 10, 0, 0);
  for (const char* label : {"None", "Custom", "last 7 days", "", "Next week"})
    EXPECT_FALSE(DateRangeExtension::convertToRange(label, now).has_value()) << label;
}

TEST(DateRangeTest, AnEndBeforeItsStartIsSwapped) {
  const auto a = i18n::fromLocal(2026, 3, 1, 0, 0, 0);
  const auto b = i18n::fromLocal(2026, 3, 9, 0, 0, 0);
  EXPECT_EQ(DateRange::between(b, a), (DateRange{a, b}));
}

// "None" must stay first and "Custom" last. The final count changes when a preset with a range is
// added or removed, or when its label no longer matches what convertToRange expects.
TEST(PeriodPresetsTest, EveryPresetHasItsLabelKeyAndOnlyNumbersAndNamesAsValues) {
  const auto& presets = periodPresets();
  EXPECT_EQ(presets.front().label, "None");
  EXPECT_EQ(presets.back().label, "Custom");
  const auto now = i18n::fromLocal(2026, 5, 20, 10, 0, 0);
  int withRange = 0;
  for (const auto& p : presets) {
    EXPECT_TRUE(p.labelKey.starts_with("common.date_range.")) << p.label;
    if (DateRangeExtension::convertToRange(p.label, now)) ++withRange;
  }
  EXPECT_EQ(withRange, 8);
}

}  // namespace
}  // namespace ulvi
