#pragma once

// Detection schedules: the schedule of one detection as a room's sensor settings hold it, and the bodies
// that save a room's bed-exit, long-term-missing and no-bed-return time ranges. A schedule travels as the
// name of the tool that built it plus that tool's own text; this program writes kScheduleBuilderType and
// reads back only content of that type.
#include <string_view>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// The builder type of every schedule this program saves, and the only one whose content it reads.
inline constexpr std::string_view kScheduleBuilderType = "gtkmm";

// Keys "Schedule" and "ScheduleId" are capitalised, the builder keys are not. `schedule` is carried, never
// interpreted; a definition this program builds leaves it unset, so it is not written (it reads back as []).
struct ScheduleDefinition {
  std::optional<std::vector<bool>> schedule{};
  std::optional<std::string> scheduleId{};
  std::optional<std::string> scheduleBuilderType{};
  std::optional<std::string> scheduleBuilderContent{};

  // The definition this program puts into a held room after saving a schedule.
  static ScheduleDefinition ofContent(std::string content) {
    return {.scheduleBuilderType = std::string(kScheduleBuilderType), .scheduleBuilderContent = std::move(content)};
  }
  ULVI_WIRE_RECORD(ScheduleDefinition)
};

// Body of POST /room/{id}/sensor/settings/bed-exit-time-ranges. Sent only; both keys always written.
struct PostScheduleRequest {
  std::string scheduleBuilderType{kScheduleBuilderType};  // never anything else
  std::string scheduleBuilderContent{};
  ULVI_WIRE_RECORD(PostScheduleRequest)
};

// Body of the long-term-missing and no-bed-return time-range requests; both send their threshold under
// "longTermMissingDurationThreshold". Sent only; all three keys always written.
struct PostTimeRangesAndThresholdRequest {
  std::int64_t longTermMissingDurationThreshold = 0;
  std::string scheduleBuilderType{kScheduleBuilderType};  // never anything else
  std::string scheduleBuilderContent{};
  ULVI_WIRE_RECORD(PostTimeRangesAndThresholdRequest)
};

// The content text this program saves for a schedule: {"alwaysEnabled":..,"items":..}. `items` is the JSON
// array of the schedule's entries, each as a schedule entry writes itself (enableAllDays, enabledDays,
// startTime, endTime, start_hour, start_minute, end_hour, end_minute, alwaysEnabled). alwaysEnabled is true
// when one entry holds on every day and all 24 hours (its enableAllDays and alwaysEnabled both true), and
// items is then null. Anything but an array counts as no entries.
std::string scheduleBuilderContent(const base::json::Json& items);

}  // namespace ulvicore
