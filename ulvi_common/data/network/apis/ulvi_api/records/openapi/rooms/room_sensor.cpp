#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_sensor.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using ulvi::wire::replaceIfGiven;
using Item = RoomSensorSettings$BedExitTimeRanges$Item;

ULVI_WIRE_FIELDS(RoomContinuousRecording, {"enableRGB", &RoomContinuousRecording::enableRGB},
                 {"captureKey", &RoomContinuousRecording::captureKey},
                 {"onMovementTrigger", &RoomContinuousRecording::onMovementTrigger},
                 {"maximumDuration", &RoomContinuousRecording::maximumDuration},
                 {"lastUdate", &RoomContinuousRecording::lastUdate})

ULVI_WIRE_FIELDS(RoomSensorError, {"createdAt", &RoomSensorError::createdAt}, {"code", &RoomSensorError::code},
                 {"message", &RoomSensorError::message})

ULVI_WIRE_FIELDS(RoomSensorSettings$BedExitTimeRanges$Item, {"startHourLocalTime", &Item::startHourLocalTime},
                 {"startMinuteLocalTime", &Item::startMinuteLocalTime}, {"endHourLocalTime", &Item::endHourLocalTime},
                 {"endMinuteLocalTime", &Item::endMinuteLocalTime})

ULVI_WIRE_FIELDS(RoomSensorSettings, {"enabled", &RoomSensorSettings::enabled},
                 {"enableBedExitDetection", &RoomSensorSettings::enableBedExitDetection},
                 {"enableBedExitDetectionType", &RoomSensorSettings::enableBedExitDetectionType},
                 {"enableFollowUp", &RoomSensorSettings::enableFollowUp},
                 {"bedExitTimeRanges", &RoomSensorSettings::bedExitTimeRanges, ulvi::wire::keepAbsent},
                 {"environmentType", &RoomSensorSettings::environmentType},
                 {"continuousRecording", &RoomSensorSettings::continuousRecording},
                 {"horizontalMirror", &RoomSensorSettings::horizontalMirror},
                 {"mobile4GMode", &RoomSensorSettings::mobile4GMode}, {"mobile4GAPN", &RoomSensorSettings::mobile4GAPN})

ULVI_WIRE_FIELDS(RoomSensor, {"status", &RoomSensor::status}, {"userOID", &RoomSensor::userOID},
                 {"settings", &RoomSensor::settings}, {"recordingCaptureOID", &RoomSensor::recordingCaptureOID},
                 {"lastPolledAt", &RoomSensor::lastPolledAt}, {"isOnline", &RoomSensor::isOnline},
                 {"isOnlineLastChangeAt", &RoomSensor::isOnlineLastChangeAt}, {"lastError", &RoomSensor::lastError})

RoomSensorSettings RoomSensorSettings::copyWith(Changes c) const {
  RoomSensorSettings out = *this;
  replaceIfGiven(out.bedExitTimeRanges, c.bedExitTimeRanges);
  replaceIfGiven(out.enableBedExitDetection, c.enableBedExitDetection);
  replaceIfGiven(out.enableFollowUp, c.enableFollowUp);
  replaceIfGiven(out.enabled, c.enabled);
  return out;
}

RoomSensor RoomSensor::copyWith(Changes c) const {
  RoomSensor out = *this;
  replaceIfGiven(out.settings, c.settings);
  return out;
}

}  // namespace openapi
