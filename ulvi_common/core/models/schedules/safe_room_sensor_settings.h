#pragma once

// A never-failing view over a room's sensor settings of either server generation, giving each detection's
// time ranges. The open API keeps bed-exit ranges as a list; the core server's bed-exit ranges are read
// from the items of its schedule builder content. The other detections give no ranges.

#include <variant>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"

namespace ulvi {

class SafeRoomSensorSettings {
 public:
  using Settings = std::variant<std::monostate, ulvicore::RoomSensorSettings, openapi::RoomSensorSettings>;

  explicit SafeRoomSensorSettings(Settings settings) : settings_(std::move(settings)) {}

  std::vector<SafeTimeRange> bedExitTimeRanges() const;
  std::vector<SafeTimeRange> noBedReturnTimeRanges() const { return {}; }
  std::vector<SafeTimeRange> longTermMissingTimeRanges() const { return {}; }
  std::vector<SafeTimeRange> wanderingTimeRanges() const { return {}; }

 private:
  Settings settings_;
};

}  // namespace ulvi
