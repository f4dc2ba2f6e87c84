/*
 * Builds schedule items from stored JSON or server time ranges, writes them back, edits them and
 * tells whether one covers a given moment. The four hour and minute fields are the source of
 * truth, and enabled_24hours is a flag derived from them that isActiveAt trusts without
 * recomputing. The constructor, fromJson and the time editors therefore refresh it after they
 * change a time. Days are matched as exact text against the lower-case names that dayNameOf gives.
 */
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

namespace {

constexpr std::array<const char*, 7> kDays = {"monday", "tuesday",  "wednesday", "thursday",
                                              "friday", "saturday", "sunday"};
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// The whole text must be a number: from_chars stops at the first character it can't use, so "7a"
// is refused by the end check and " 7" by the error code.
bool parseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A time text: a full date-time (only its hour and minute count) or "H:M"; out-of-range values carry over
// like a calendar computation, so 24:00 reads as 00:00.
DayTime parseTimeText(const std::string& text) {
  auto fail = [&] { return std::runtime_error("Invalid time format: " + text); };
  if (text.find('-') != std::string::npos) {
    auto dt = wire::parseDateTime(text);
    if (!dt) throw fail();
    auto c = wire::civilTimeOf(*dt);
    return {c.hour, c.minute};
  }
  auto colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) throw fail();
  int h = 0, m = 0;
  if (!parseInt(std::string_view(text).substr(0, colon), h) || !parseInt(std::string_view(text).substr(colon + 1), m))
    throw fail();
  // Works in minutes of the day, so minutes carry into hours before the day wraps: "25:30" is
  // 1530, leaves 90 and reads as 01:30.
  int total = ((h * 60 + m) % 1440 + 1440) % 1440;
  return {total / 60, total % 60};
}

std::string timeDigits(int v) { return v >= 0 && v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

std::string dayNameOf(const wire::DateTime& moment) {
  std::int64_t days = moment.micros / kMicrosPerDay;
  // Division rounds toward zero, so a moment before 1970 needs one day less. One microsecond
  // before the epoch gives day 0, corrected to -1, and then index 2, Wednesday.
  if (moment.micros % kMicrosPerDay < 0) --days;
  // 1970-01-01 was a Thursday (index 3 from Monday).
  return kDays[static_cast<std::size_t>(((days + 3) % 7 + 7) % 7)];
}

TimescheduleItem::TimescheduleItem(bool everyday_, std::vector<std::string> days_, int startHour, int startMinute,
                                   int endHour, int endMinute)
    : everyday(everyday_),
      days(std::move(days_)),
      start_hour(startHour),
      start_minute(startMinute),
      end_hour(endHour),
      end_minute(endMinute) {
  enabled_24hours = checkIf24hEnabled();
}

TimescheduleItem TimescheduleItem::alwaysOn() { return TimescheduleItem(true, {}, 0, 0, 0, 0); }

TimescheduleItem TimescheduleItem::fromJson(const base::json::Json& o) {
  if (!o.is_object()) throw std::runtime_error("schedule item is not an object");
  const auto& st = o.at("startTime");
  const auto& et = o.at("endTime");
  if (!st.is_string() || !et.is_string()) throw std::runtime_error("schedule item times are not texts");
  DayTime start = parseTimeText(st.get<std::string>());
  DayTime end = parseTimeText(et.get<std::string>());
  bool everyday = o.contains("enableAllDays") ? o.at("enableAllDays").get<bool>() : true;
  std::vector<std::string> days;
  if (o.contains("enabledDays"))
    for (const auto& d : o.at("enabledDays")) days.push_back(d.get<std::string>());
  // A separate hour or minute field wins over the time text and is taken as it stands, without the
  // wrap to one day. Both texts must still be readable, as they were parsed above.
  auto intOr = [&](const char* key, int fallback) { return o.contains(key) ? o.at(key).get<int>() : fallback; };
  TimescheduleItem item(everyday, std::move(days), intOr("start_hour", start.hour), intOr("start_minute", start.minute),
                        intOr("end_hour", end.hour), intOr("end_minute", end.minute));
  if (o.contains("alwaysEnabled") && o.at("alwaysEnabled").get<bool>()) {
    item.end_hour = item.start_hour;
    item.end_minute = item.start_minute;
  }
  // The constructor set the flag from the times it was given, and alwaysEnabled may have moved the
  // end since. Times of 00:00 to 08:00 become 00:00 to 00:00 here, which turns the flag on.
  item.enabled_24hours = item.checkIf24hEnabled();
  return item;
}

std::vector<TimescheduleItem> TimescheduleItem::fromSafeTimeRanges(const std::vector<SafeTimeRange>& ranges) {
  if (ranges.empty()) return {TimescheduleItem()};
  std::vector<TimescheduleItem> out;
  for (const auto& r : ranges) {
    // A range around no record becomes the default 19:00 to 08:00 item. A present range whose
    // values are all 0 becomes a whole-day item instead, so the two must stay apart.
    if (!r.present()) {
      out.emplace_back();
      continue;
    }
    out.emplace_back(true, std::vector<std::string>{}, static_cast<int>(r.startHourLocalTime()),
                     static_cast<int>(r.startMinuteLocalTime()), static_cast<int>(r.endHourLocalTime()),
                     static_cast<int>(r.endMinuteLocalTime()));
  }
  return out;
}

// enabled_24hours is not written, since fromJson derives it again from the times.
base::json::Json TimescheduleItem::toJson() const {
  base::json::Json j = base::json::Json::object();
  j["enableAllDays"] = everyday;
  j["enabledDays"] = days;
  j["startTime"] = timeDigits(start_hour) + ":" + timeDigits(start_minute);
  j["endTime"] = timeDigits(end_hour) + ":" + timeDigits(end_minute);
  j["start_hour"] = start_hour;
  j["start_minute"] = start_minute;
  j["end_hour"] = end_hour;
  j["end_minute"] = end_minute;
  j["alwaysEnabled"] = start_hour == end_hour && start_minute == end_minute;
  return j;
}

bool TimescheduleItem::isActiveAt(const wire::DateTime& moment) const {
  const std::string day = dayNameOf(moment);
  const bool named = std::find(days.begin(), days.end(), day) != days.end();
  if (enabled_24hours) return everyday || days.empty() || named;
  if (!everyday && !named) return false;
  auto c = wire::civilTimeOf(moment);
  const int now = c.hour * 60 + c.minute;
  const int start = start_hour * 60 + start_minute;
  const int end = end_hour * 60 + end_minute;
  // The start minute is inside the window and the end minute outside. For 19:00 to 08:00, start is
  // 1140 and end 480: 23:00 (1380) and 07:59 (479) are in, 08:00 (480) is out. The hours after
  // midnight count by their own weekday, not by the day the window began.
  if (start > end) return now >= start || now < end;
  return start <= now && now < end;
}

TimescheduleItem TimescheduleItem::copyWith() const {
  TimescheduleItem c = *this;
  // The fields are public and can be set directly, so the copy derives the flag afresh instead of
  // taking over a stale one.
  c.enabled_24hours = c.checkIf24hEnabled();
  return c;
}

void TimescheduleItem::updateDays(const std::vector<std::string>& names) {
  days = names;
  if (days.size() == 7) everyday = true;
}

void TimescheduleItem::addDay(const std::string& name) {
  if (std::find(days.begin(), days.end(), name) != days.end()) return;
  days.push_back(name);
  if (days.size() == 7) everyday = true;
}

void TimescheduleItem::removeDay(const std::string& name) {
  // An every-day item may list no days. Writing out all seven first means that removing "monday"
  // leaves the other six rather than an empty list.
  if (everyday && days.empty()) days.assign(kDays.begin(), kDays.end());
  if (auto it = std::find(days.begin(), days.end(), name); it != days.end()) days.erase(it);
  everyday = false;
}

void TimescheduleItem::set24hEnabled(bool on) {
  enabled_24hours = on;
  if (on) {
    start_hour = start_minute = end_hour = end_minute = 0;
  } else {
    // Switching off needs times other than all zeros, or the next checkIf24hEnabled would report
    // the whole day again. These match the default item's times.
    start_hour = 19;
    start_minute = 0;
    end_hour = 8;
    end_minute = 0;
  }
}

void TimescheduleItem::updateStartTime(DayTime t) {
  start_hour = t.hour;
  start_minute = t.minute;
  // Moving the start of a whole-day item to 07:00 clears the flag and leaves 07:00 to 00:00, which
  // isActiveAt reads as running until midnight.
  enabled_24hours = checkIf24hEnabled();
}

void TimescheduleItem::updateEndTime(DayTime t) {
  end_hour = t.hour;
  end_minute = t.minute;
  enabled_24hours = checkIf24hEnabled();
}

std::string TimescheduleItem::toString() const {
  auto t = [](int h, int m) { return timeDigits(h) + ":" + timeDigits(m); };
  return DebugDump()
      .add("everyday", everyday)
      .add("days", days)
      .line("start_time", t(start_hour, start_minute))
      .add("start_hour", start_hour)
      .add("start_minute", start_minute)
      .line("end_time", t(end_hour, end_minute))
      .add("end_hour", end_hour)
      .add("end_minute", end_minute)
      .add("enabled_24hours", enabled_24hours)
      .add("checkIf24hEnabled", checkIf24hEnabled())
      .add("checkIfAlwaysOn", checkIfAlwaysOn())
      .text();
}

}  // namespace ulvi
