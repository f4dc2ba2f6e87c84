#pragma once

// One daily window of a detection or channel schedule: a start and end time of day (wrapping past midnight
// when the start is later than the end, or the whole day) on every day or on named days. Items are plain
// values: a list that holds them is replaced whole, so its readers follow the new list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

// A time of day as the editors show it.
struct DayTime {
  int hour = 0;
  int minute = 0;
  friend bool operator==(const DayTime&, const DayTime&) = default;
};

// One time range as a server gives it; whatever is missing reads as 0.
class SafeTimeRange {
 public:
  SafeTimeRange() = default;  // around no record
  SafeTimeRange(std::int64_t startHour, std::int64_t startMinute, std::int64_t endHour, std::int64_t endMinute)
      : present_(true), startHour_(startHour), startMinute_(startMinute), endHour_(endHour), endMinute_(endMinute) {}

  bool present() const { return present_; }
  std::int64_t startHourLocalTime() const { return startHour_; }
  std::int64_t startMinuteLocalTime() const { return startMinute_; }
  std::int64_t endHourLocalTime() const { return endHour_; }
  std::int64_t endMinuteLocalTime() const { return endMinute_; }
  DayTime startTime() const { return {static_cast<int>(startHour_), static_cast<int>(startMinute_)}; }
  DayTime endTime() const { return {static_cast<int>(endHour_), static_cast<int>(endMinute_)}; }

 private:
  bool present_ = false;
  std::int64_t startHour_ = 0, startMinute_ = 0, endHour_ = 0, endMinute_ = 0;
};

class TimescheduleItem {
 public:
  // The default item: every day, 19:00 to 08:00.
  TimescheduleItem() = default;
  TimescheduleItem(bool everyday, std::vector<std::string> days, int startHour, int startMinute, int endHour,
                   int endMinute);

  // Reads the stored item form (also the short channel form). Throws std::runtime_error
  // "Invalid time format: <text>" on an unreadable time text, and on values of the wrong kind.
  static TimescheduleItem fromJson(const base::json::Json& object);
  // Every-day items from time ranges; an empty list gives one default item.
  static std::vector<TimescheduleItem> fromSafeTimeRanges(const std::vector<SafeTimeRange>& ranges);
  // The whole-day item of every day.
  static TimescheduleItem alwaysOn();

  base::json::Json toJson() const;

  bool everyday = true;
  std::vector<std::string> days;
  int start_hour = 19;
  int start_minute = 0;
  int end_hour = 8;
  int end_minute = 0;
  bool enabled_24hours = false;

  DayTime start_time() const { return {start_hour, start_minute}; }
  DayTime end_time() const { return {end_hour, end_minute}; }
  bool checkIf24hEnabled() const { return start_hour == 0 && start_minute == 0 && end_hour == 0 && end_minute == 0; }
  bool checkIfAlwaysOn() const { return everyday && enabled_24hours; }

  // Whether the window holds `moment`, by the moment's own weekday, hour and minute.
  bool isActiveAt(const wire::DateTime& moment) const;

  // Editing; each keeps enabled_24hours in step with the times.
  TimescheduleItem copyWith() const;
  void updateDays(const std::vector<std::string>& names);
  void addDay(const std::string& name);
  void removeDay(const std::string& name);
  void set24hEnabled(bool on);
  void updateStartTime(DayTime t);
  void updateEndTime(DayTime t);

  std::string toString() const;

  friend bool operator==(const TimescheduleItem&, const TimescheduleItem&) = default;
};

// Lower-case English day name of `moment`'s weekday ("monday" .. "sunday").
std::string dayNameOf(const wire::DateTime& moment);

}  // namespace ulvi
