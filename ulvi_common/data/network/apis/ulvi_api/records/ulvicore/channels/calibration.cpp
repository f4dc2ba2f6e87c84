#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::keepAbsent;

ULVI_WIRE_FIELDS(CalibrationObjectCoordinates, {"relative", &CalibrationObjectCoordinates::relative},
                 {"x", &CalibrationObjectCoordinates::x}, {"y", &CalibrationObjectCoordinates::y})

ULVI_WIRE_FIELDS(CalibrationObjectData, {"coordinates", &CalibrationObjectData::coordinates})

// The point lists stay unset when read back, so a body reads back as the body that was built.
ULVI_WIRE_FIELDS(PostCalibrationRequest, {"floor", &PostCalibrationRequest::floor},
                 {"bed", &PostCalibrationRequest::bed}, {"bed_points", &PostCalibrationRequest::bedPoints, keepAbsent},
                 {"floor_points", &PostCalibrationRequest::floorPoints, keepAbsent},
                 {"neg_bed_points", &PostCalibrationRequest::negBedPoints, keepAbsent},
                 {"neg_floor_points", &PostCalibrationRequest::negFloorPoints, keepAbsent},
                 {"anchor_point", &PostCalibrationRequest::anchorPoint}, {"no_bed", &PostCalibrationRequest::noBed})

ULVI_WIRE_FIELDS(HealthHistoryRequest, {"sinceUtc", &HealthHistoryRequest::sinceUtc},
                 {"maxEntries", &HealthHistoryRequest::maxEntries})

ULVI_WIRE_FIELDS(HealthHistoryEntry, {"date", &HealthHistoryEntry::date}, {"cpuPct", &HealthHistoryEntry::cpuPct},
                 {"ramPct", &HealthHistoryEntry::ramPct}, {"temperature", &HealthHistoryEntry::temperature})

ULVI_WIRE_FIELDS(HealthHistoryResult, {"entries", &HealthHistoryResult::entries})

ULVI_WIRE_REGISTER(ULVIResponseHealthHistoryResult)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::HealthHistoryResult>>;
