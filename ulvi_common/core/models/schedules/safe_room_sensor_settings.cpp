/*
 * Turns the settings record the variant holds into a flat list of bed-exit ranges. The open API's
 * list is copied range by range, while the core server's schedule text is parsed as JSON. Text
 * that can't be parsed gives an empty list instead of an exception.
 */
#include "ulvi_common/core/models/schedules/safe_room_sensor_settings.h"

#include "base/json/json.h"

namespace ulvi {

namespace {

std::vector<SafeTimeRange> coreRanges(const ulvicore::RoomSensorSettings& s) {
  if (!s.bedExitScheduleDefinition) return {};
  const auto& content = s.bedExitScheduleDefinition->scheduleBuilderContent;
  if (!content || content->empty()) return {};
  try {
    auto j = base::json::parseJsonLenient(*content);
    if (!j.is_object()) return {};
    if (!j.contains("items") || j["items"].is_null()) return {};
    const auto& items = j["items"];
    if (!items.is_array()) return {};
    std::vector<SafeTimeRange> out;
    for (const auto& e : items) {
      // One entry of the wrong kind drops the whole list, including ranges already read, so a
      // caller doesn't get half a schedule.
      if (!e.is_object()) return {};
      auto num = [&](const char* key) -> std::int64_t {
        // A missing key reads as 0, while a null or text value throws, which the catch below turns
        // into an empty list.
        if (!e.contains(key)) return 0;
        const auto& v = e[key];
        if (!v.is_number_integer()) throw std::runtime_error("not an integer");
        return v.get<std::int64_t>();
      };
      out.emplace_back(num("start_hour"), num("start_minute"), num("end_hour"), num("end_minute"));
    }
    return out;
  } catch (...) {
    return {};
  }
}

}  // namespace

std::vector<SafeTimeRange> SafeRoomSensorSettings::bedExitTimeRanges() const {
  if (const auto* core = std::get_if<ulvicore::RoomSensorSettings>(&settings_)) return coreRanges(*core);
  if (const auto* open = std::get_if<openapi::RoomSensorSettings>(&settings_)) {
    std::vector<SafeTimeRange> out;
    if (open->bedExitTimeRanges)
      for (const auto& r : *open->bedExitTimeRanges)
        out.emplace_back(r.startHourLocalTime, r.startMinuteLocalTime, r.endHourLocalTime, r.endMinuteLocalTime);
    return out;
  }
  return {};
}

}  // namespace ulvi
