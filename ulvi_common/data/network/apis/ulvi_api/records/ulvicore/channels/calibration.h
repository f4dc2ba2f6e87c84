#pragma once

// A sensor's calibration (the floor and bed points an installer marks on the preview image) and its health
// history (processor, memory and temperature readings since a time). The requests are sent only and have
// required members; the calibration keys are snake case.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// One point, in coordinates relative to the image (every point this program sends).
struct CalibrationObjectCoordinates {
  bool relative = true;
  double x = 0;
  double y = 0;
  ULVI_WIRE_RECORD(CalibrationObjectCoordinates)
};

struct CalibrationObjectData {
  CalibrationObjectCoordinates coordinates{};  // one point, not a list
  ULVI_WIRE_RECORD(CalibrationObjectData)
};

// Body of POST /room/{id}/calibrate. An area without points leaves its list unset (not written); a set
// empty list is written as []. The writer puts bed before floor in the lists, as the server expects.
struct PostCalibrationRequest {
  std::optional<CalibrationObjectData> floor{};
  std::optional<CalibrationObjectData> bed{};
  std::optional<std::vector<CalibrationObjectCoordinates>> bedPoints{};       // "bed_points"
  std::optional<std::vector<CalibrationObjectCoordinates>> floorPoints{};     // "floor_points"
  std::optional<std::vector<CalibrationObjectCoordinates>> negBedPoints{};    // "neg_bed_points"
  std::optional<std::vector<CalibrationObjectCoordinates>> negFloorPoints{};  // "neg_floor_points"
  std::optional<CalibrationObjectCoordinates> anchorPoint{};                  // "anchor_point"
  bool noBed = false;                                                         // "no_bed"
  ULVI_WIRE_RECORD(PostCalibrationRequest)
};

// Body of POST /room/{id}/health-history; `sinceUtc` is a UTC instant.
struct HealthHistoryRequest {
  DateTime sinceUtc{};
  std::int64_t maxEntries = 500;
  ULVI_WIRE_RECORD(HealthHistoryRequest)
};

// One reading. `temperature` holds named readings unconverted (numbers or numeric texts).
struct HealthHistoryEntry {
  std::optional<DateTime> date{};
  std::optional<double> cpuPct{};
  std::optional<double> ramPct{};
  std::optional<JsonObject> temperature{};
  ULVI_WIRE_RECORD(HealthHistoryEntry)
};

struct HealthHistoryResult {
  std::vector<HealthHistoryEntry> entries{};
  ULVI_WIRE_RECORD(HealthHistoryResult)
};

using ULVIResponseHealthHistoryResult = Envelope<std::optional<HealthHistoryResult>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in calibration.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::HealthHistoryResult>>;
