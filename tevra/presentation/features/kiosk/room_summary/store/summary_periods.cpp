/*
 * Turns the label of a period into a date range in a given time zone. One table holds the labels,
 * values and translation keys, and the lookups all go through it. A numeric value is counted back
 * from today's local midnight, while a named one is worked out from the weekday or the month.
 */
#include "tevra/presentation/features/kiosk/room_summary/store/summary_periods.h"

#include "base/i18n/local_time.h"

namespace tevra::kiosk::summary {
namespace {

namespace i18n = base::i18n;
using namespace std::chrono_literals;

TimePoint dateOf(TimePoint t, std::string_view tz) {
  const auto l = i18n::toLocal(t, tz);
  return i18n::fromLocal(l.year, l.month, l.day, 0, 0, 0, tz);
}

// Calendar days, not days x 24 hours: a week across a change of daylight-saving time keeps its dates.
TimePoint calendarDaysFrom(TimePoint day, int days, std::string_view tz) {
  return dateOf(i18n::addLocalDays(day, days, tz), tz);
}

TimePoint endOfDay(TimePoint day, std::string_view tz) {
  const auto l = i18n::toLocal(day, tz);
  return i18n::fromLocal(l.year, l.month, l.day, 23, 59, 59, tz);
}

}  // namespace

const std::array<SummaryPeriod, 8>& summaryPeriods() {
  // Static, so the pointers periodByLabel hands out stay valid for the life of the program.
  static const std::array<SummaryPeriod, 8> periods{{
      {"Last 7 days", 7, "insights.time.last_7_days"},
      {"This week", std::string_view("thisWeek"), "insights.time.this_week"},
      {"Last week", std::string_view("lastWeek"), "insights.time.last_week"},
      {"Last 30 days", 30, "insights.time.last_30_days"},
      {"This month", std::string_view("thisMonth"), "insights.time.this_month"},
      {"Last month", std::string_view("lastMonth"), "insights.time.last_month"},
      {"Last 3 months", 90, "last_3_months"},
      {"Last 6 months", 180, "last_6_months"},
  }};
  return periods;
}

const SummaryPeriod* periodByLabel(std::string_view label) {
  for (const auto& p : summaryPeriods())
    if (p.label == label) return &p;
  return nullptr;
}

std::optional<ulvi::DateRange> convertToRange(std::string_view label, TimePoint now, std::string_view tz) {
  const SummaryPeriod* period = periodByLabel(label);
  if (!period) return std::nullopt;
  const TimePoint today = dateOf(now, tz);
  const TimePoint todayEnd = endOfDay(today, tz);
  // Today comes on top of the days counted: on 15 June, 7 gives 8 June 00:00 to 15 June 23:59:59
  // when no clock change falls between.
  if (const int* days = std::get_if<int>(&period->value))
    return ulvi::DateRange::between(today - std::chrono::hours(24) * *days, todayEnd);
  const std::string_view named = std::get<std::string_view>(period->value);
  // The sums below take Monday as 1 and Sunday as 7. On a Wednesday (3) this week began 2 days
  // back; last week's Sunday is 3 days back and its Monday 6 days before that.
  const int weekday = i18n::weekday(today, tz);
  if (named == "thisWeek") return ulvi::DateRange::between(calendarDaysFrom(today, -(weekday - 1), tz), todayEnd);
  if (named == "lastWeek") {
    const TimePoint sunday = calendarDaysFrom(today, -weekday, tz);
    return ulvi::DateRange::between(calendarDaysFrom(sunday, -6, tz), endOfDay(sunday, tz));
  }
  const auto l = i18n::toLocal(today, tz);
  const TimePoint firstOfMonth = i18n::fromLocal(l.year, l.month, 1, 0, 0, 0, tz);
  if (named == "thisMonth") return ulvi::DateRange::between(firstOfMonth, todayEnd);
  if (named == "lastMonth") {
    // January steps back into December of the year before. The end is the day before this month's
    // first, so no month lengths are needed.
    const int year = l.month == 1 ? l.year - 1 : l.year;
    const int month = l.month == 1 ? 12 : l.month - 1;
    return ulvi::DateRange::between(i18n::fromLocal(year, month, 1, 0, 0, 0, tz),
                                    endOfDay(calendarDaysFrom(firstOfMonth, -1, tz), tz));
  }
  return std::nullopt;
}

std::string translationKeyFromLabel(const std::optional<std::string>& keyOrLabel) {
  if (!keyOrLabel) return "common.date";
  const std::string& text = *keyOrLabel;
  if (text.find('.') != std::string::npos) return text;
  // These two keys have no dot and are not labels, so without this test they would end as
  // "common.date".
  if (text == "last_3_months" || text == "last_6_months") return text;
  if (const SummaryPeriod* p = periodByLabel(text)) return std::string(p->key);
  return "common.date";
}

}  // namespace tevra::kiosk::summary
