#pragma once

// The short texts the rooms of a care unit show for a detection schedule: one every-day window reads as its
// time range ("24h", "22h00 - 06h30"); anything else as a clock with the full description, one line per
// window, the days abbreviated ("Mon, Tue: 08h00 - 20h30"). Day names come translated.

#include <string>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace tevra::admin::care_units {

struct ScheduleInfo {
  bool isSimple = false;
  std::string label;  // empty unless simple
  std::string fullDescription;
  friend bool operator==(const ScheduleInfo&, const ScheduleInfo&) = default;
};

// "24h" for a whole-day window (flagged or 00:00 to 00:00), else "HHhMM - HHhMM".
std::string formatScheduleTimeRange(const ulvi::TimescheduleItem& item);
// "monday" ... "sunday" (any case): the text of "common.day.mon" ...; anything else its first three characters.
std::string abbreviateScheduleDay(const std::string& day);
std::string buildScheduleDescription(const std::vector<ulvi::TimescheduleItem>& items);
ScheduleInfo analyzeSchedule(const std::vector<ulvi::TimescheduleItem>& items);

}  // namespace tevra::admin::care_units
