#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"

#include <algorithm>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(ScheduleDefinition, {"Schedule", &ScheduleDefinition::schedule},
                 {"ScheduleId", &ScheduleDefinition::scheduleId},
                 {"scheduleBuilderType", &ScheduleDefinition::scheduleBuilderType},
                 {"scheduleBuilderContent", &ScheduleDefinition::scheduleBuilderContent})

ULVI_WIRE_FIELDS(PostScheduleRequest, {"scheduleBuilderType", &PostScheduleRequest::scheduleBuilderType},
                 {"scheduleBuilderContent", &PostScheduleRequest::scheduleBuilderContent})

ULVI_WIRE_FIELDS(PostTimeRangesAndThresholdRequest,
                 {"longTermMissingDurationThreshold",
                  &PostTimeRangesAndThresholdRequest::longTermMissingDurationThreshold},
                 {"scheduleBuilderType", &PostTimeRangesAndThresholdRequest::scheduleBuilderType},
                 {"scheduleBuilderContent", &PostTimeRangesAndThresholdRequest::scheduleBuilderContent})

namespace {

bool isTrue(const base::json::Json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::string scheduleBuilderContent(const base::json::Json& items) {
  using base::json::Json;
  const Json entries = items.is_array() ? items : Json::array();
  const bool always = std::any_of(entries.begin(), entries.end(), [](const Json& entry) {
    return entry.is_object() && isTrue(entry, "enableAllDays") && isTrue(entry, "alwaysEnabled");
  });
  Json content = Json::object();
  content["alwaysEnabled"] = always;
  content["items"] = always ? Json() : entries;
  return base::json::dumpJson(content);
}

}  // namespace ulvicore
