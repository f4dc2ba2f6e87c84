/*
 * Turns a period label into a date range. The label picks a row of the preset table, and the row's
 * value, a day count or a name, picks the calculation. Ranges are counted from 00:00 of the local
 * day that holds now, and the same time zone goes through every step so that the days agree.
 */
#include "ulvi_common/core/extensions/date_range_extension.h"

#include "base/i18n/local_time.h"
#include "base/sys/clock.h"

namespace ulvi {
namespace {

using namespace std::chrono_literals;
namespace i18n = base::i18n;

// 00:00 of the local calendar day `t` falls in.
TimePoint dateOf(TimePoint t, std::string_view tz) {
  const auto l = i18n::toLocal(t, tz);
  return i18n::fromLocal(l.year, l.month, l.day, 0, 0, 0, tz);
}

// 00:00 of the day `days` calendar days from `day` (not days x 24 hours: a week that spans a change of
// daylight-saving time still lands on the right date).
TimePoint calendarDaysFrom(TimePoint day, int days, std::string_view tz) {
  return dateOf(i18n::addLocalDays(day, days, tz), tz);
}

}  // namespace

const std::array<PeriodPreset, 10>& periodPresets() {
  static const std::array<PeriodPreset, 10> presets{{
      {"None", "common.date_range.none", -1},
      {"Last 7 days", "common.date_range.last_7_days", 7},
      {"This week", "common.date_range.this_week", std::string_view("thisWeek")},
      {"Last week", "common.date_range.last_week", std::string_view("lastWeek")},
      {"Last 30 days", "common.date_range.last_30_days", 30},
      {"This month", "common.date_range.this_month", std::string_view("thisMonth")},
      {"Last month", "common.date_range.last_month", std::string_view("lastMonth")},
      {"Last 3 months", "common.date_range.last_3_months", 90},
      {"Last 6 months", "common.date_range.last_6_months", 180},
      {"Custom", "common.date_range.custom", std::string_view("custom")},
  }};
  return presets;
}

std::optional<DateRange> DateRangeExtension::convertToRange(std::string_view label, TimePoint now,
                                                            std::string_view tz) {
  // Starts at the first row, "None", so an unknown label keeps its value of -1 and ends in no
  // range.
  const PeriodPreset* preset = &periodPresets().front();
  for (const auto& p : periodPresets())
    if (p.label == label) preset = &p;

  const TimePoint today = dateOf(now, tz);
  if (const int* days = std::get_if<int>(&preset->value)) {
    if (*days < 0) return std::nullopt;
    // Exactly N x 24 hours: across a daylight-saving change the start is 23:00 or 01:00.
    return DateRange::between(today - std::chrono::hours(24) * *days, today);
  }
  const std::string_view named = std::get<std::string_view>(preset->value);
  // The arithmetic below counts Monday as 1 and Sunday as 7. On Wednesday 2026-03-11 the value is
  // 3, so this week starts 2 days back, on 2026-03-09.
  const int weekday = i18n::weekday(today, tz);
  if (named == "thisWeek") return DateRange::between(calendarDaysFrom(today, -(weekday - 1), tz), today);
  if (named == "lastWeek") {
    // Going back by the weekday number always lands on the Sunday before this week. From Wednesday
    // 2026-03-11 that is 2026-03-08, and six days earlier is Monday 2026-03-02.
    const TimePoint sunday = calendarDaysFrom(today, -weekday, tz);
    return DateRange::between(calendarDaysFrom(sunday, -6, tz), sunday);
  }
  const auto l = i18n::toLocal(today, tz);
  const TimePoint firstOfMonth = i18n::fromLocal(l.year, l.month, 1, 0, 0, 0, tz);
  // On the first day of a month, start and end are the same moment.
  if (named == "thisMonth") return DateRange::between(firstOfMonth, today);
  if (named == "lastMonth") {
    // January wraps to December of the year before: in January 2026 the range runs from 2025-12-01
    // to 2025-12-31. The end is one calendar day before this month's first, so month lengths and
    // leap years need no table.
    const int year = l.month == 1 ? l.year - 1 : l.year;
    const int month = l.month == 1 ? 12 : l.month - 1;
    return DateRange::between(i18n::fromLocal(year, month, 1, 0, 0, 0, tz), calendarDaysFrom(firstOfMonth, -1, tz));
  }
  return std::nullopt;  // "custom": the screen asks for the dates itself
}

std::optional<DateRange> DateRangeExtension::convertToRange(std::string_view label) {
  return convertToRange(label, base::sys::Clock::current().now());
}

}  // namespace ulvi
