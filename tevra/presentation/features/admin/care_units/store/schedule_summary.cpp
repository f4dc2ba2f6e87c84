/*
 * Turns schedule windows into short display text. analyzeSchedule decides between a bare time
 * range and a full description, and both are built from formatScheduleTimeRange, with
 * abbreviateScheduleDay supplying the day names. Nothing is kept between calls.
 */
#include "tevra/presentation/features/admin/care_units/store/schedule_summary.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "ulvi_common/core/localization/localization_extension.h"

namespace tevra::admin::care_units {

namespace {

// Pads with a zero, so 6 reads "06" and times keep the same width; snprintf never writes past the
// array.
std::string twoDigits(int n) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02d", n);
  return text.data();
}

}  // namespace

std::string formatScheduleTimeRange(const ulvi::TimescheduleItem& item) {
  if (item.enabled_24hours || item.checkIf24hEnabled()) return "24h";
  return twoDigits(item.start_hour) + "h" + twoDigits(item.start_minute) + " - " + twoDigits(item.end_hour) + "h" +
         twoDigits(item.end_minute);
}

std::string abbreviateScheduleDay(const std::string& day) {
  static const std::array<std::pair<const char*, const char*>, 7> kDays{{{"monday", "common.day.mon"},
                                                                         {"tuesday", "common.day.tue"},
                                                                         {"wednesday", "common.day.wed"},
                                                                         {"thursday", "common.day.thu"},
                                                                         {"friday", "common.day.fri"},
                                                                         {"saturday", "common.day.sat"},
                                                                         {"sunday", "common.day.sun"}}};
  // Only the copy used for the lookup is lowered; an unknown day is shortened from its original
  // spelling.
  std::string lower = day;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [name, key] : kDays)
    if (lower == name) return ulvi::tr(key);
  // Three characters, not three bytes: a day name may come in any language.
  const glong length = g_utf8_strlen(day.c_str(), static_cast<gssize>(day.size()));
  if (length <= 3) return day;
  // Points just behind the third character, so a letter of several bytes is not cut in half:
  // "sábado" gives "sáb", which is 4 bytes.
  const char* end = g_utf8_offset_to_pointer(day.c_str(), 3);
  return std::string(day.c_str(), static_cast<std::size_t>(end - day.c_str()));
}

std::string buildScheduleDescription(const std::vector<ulvi::TimescheduleItem>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += "\n";
    const auto& item = items[i];
    // An every-day window gets no day prefix, only its range.
    if (!item.everyday) {
      for (std::size_t d = 0; d < item.days.size(); ++d) out += (d ? ", " : "") + abbreviateScheduleDay(item.days[d]);
      out += ": ";
    }
    out += formatScheduleTimeRange(item);
  }
  return out;
}

ScheduleInfo analyzeSchedule(const std::vector<ulvi::TimescheduleItem>& items) {
  // Only a single every-day window is simple. Two windows, or one limited to some days, leave the
  // label empty, and an empty list gives an empty description as well.
  if (items.size() == 1 && items.front().everyday) {
    const std::string range = formatScheduleTimeRange(items.front());
    return {true, range, range};
  }
  return {false, std::string(), buildScheduleDescription(items)};
}

}  // namespace tevra::admin::care_units
