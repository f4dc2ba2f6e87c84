#pragma once

// The choices of the schedule editor, without widgets: the time picker's 49 options, the day names and the
// day chips' label keys.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace ulvi::schedule {

// The days in editor order; an item stores them by these names.
inline constexpr std::array<std::string_view, 7> kWeekdays = {"monday", "tuesday",  "wednesday", "thursday",
                                                              "friday", "saturday", "sunday"};
std::vector<std::string> allWeekdays();

// A chip's label key: "Mo" .. "Su" when compact, else the day's name.
std::string dayChipLabelKey(std::string_view day, bool compact);

// "HH:MM", two digits each, also for a time off the half hour.
std::string formatDayTime(DayTime t);
// 00:00, 00:30 .. 23:30, then 00:00 again: 49 options.
const std::vector<std::string>& timeOptions();
// The first option showing `t`, else 0.
std::size_t currentTimeIndex(DayTime t);
// The list's first scroll position: the current option in the middle of a list `visible` high, kept within
// the list (rows `row` high).
double initialScrollOffset(std::size_t index, std::size_t count, double row = 48, double visible = 200);
// "HH:MM" read back; none for another text.
std::optional<DayTime> parseDayTime(std::string_view text);

}  // namespace ulvi::schedule
