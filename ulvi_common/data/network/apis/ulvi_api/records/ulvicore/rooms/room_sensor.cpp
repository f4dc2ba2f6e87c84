#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room_sensor.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::replaceIfGiven;

ULVI_WIRE_FIELDS(RoomContinuousRecording, {"enableRGB", &RoomContinuousRecording::enableRGB},
                 {"captureKey", &RoomContinuousRecording::captureKey},
                 {"onMovementTrigger", &RoomContinuousRecording::onMovementTrigger},
                 {"maximumDuration", &RoomContinuousRecording::maximumDuration},
                 {"lastUdate", &RoomContinuousRecording::lastUdate})

ULVI_WIRE_FIELDS(RoomSensorError, {"createdAt", &RoomSensorError::createdAt}, {"code", &RoomSensorError::code},
                 {"message", &RoomSensorError::message})

ULVI_WIRE_FIELDS(RoomSensorSettings, {"enableFallDetection", &RoomSensorSettings::enableFallDetection},
                 {"fallScheduleDefinition", &RoomSensorSettings::fallScheduleDefinition},
                 {"enableBedExitDetection", &RoomSensorSettings::enableBedExitDetection},
                 {"bedExitScheduleDefinition", &RoomSensorSettings::bedExitScheduleDefinition},
                 {"enableLongTermMissingDetection", &RoomSensorSettings::enableLongTermMissingDetection},
                 {"longTermMissingScheduleDefinition", &RoomSensorSettings::longTermMissingScheduleDefinition},
                 {"longTermMissingDurationThreshold", &RoomSensorSettings::longTermMissingDurationThreshold},
                 {"enableNoBedReturnDetection", &RoomSensorSettings::enableNoBedReturnDetection},
                 {"noBedReturnScheduleDefinition", &RoomSensorSettings::noBedReturnScheduleDefinition},
                 {"noBedReturnDurationThreshold", &RoomSensorSettings::noBedReturnDurationThreshold},
                 {"enableWanderingDetection", &RoomSensorSettings::enableWanderingDetection},
                 {"wanderingScheduleDefinition", &RoomSensorSettings::wanderingScheduleDefinition},
                 {"wanderingDurationThreshold", &RoomSensorSettings::wanderingDurationThreshold},
                 {"enableFollowUp", &RoomSensorSettings::enableFollowUp},
                 {"environmentType", &RoomSensorSettings::environmentType},
                 {"horizontalFlip", &RoomSensorSettings::horizontalFlip},
                 {"continuousRecording", &RoomSensorSettings::continuousRecording},
                 {"mobile4GMode", &RoomSensorSettings::mobile4GMode}, {"mobile4GAPN", &RoomSensorSettings::mobile4GAPN})

ULVI_WIRE_FIELDS(RoomSensor, {"status", &RoomSensor::status}, {"userOID", &RoomSensor::userOID},
                 {"settings", &RoomSensor::settings}, {"recordingCaptureOID", &RoomSensor::recordingCaptureOID},
                 {"lastPolledAt", &RoomSensor::lastPolledAt}, {"isOnline", &RoomSensor::isOnline},
                 {"isOnlineLastChangeAt", &RoomSensor::isOnlineLastChangeAt}, {"lastError", &RoomSensor::lastError})

RoomSensorSettings RoomSensorSettings::copyWith(Changes c) const {
  RoomSensorSettings out = *this;
  replaceIfGiven(out.bedExitScheduleDefinition, c.bedExitScheduleDefinition);
  replaceIfGiven(out.enableBedExitDetection, c.enableBedExitDetection);
  replaceIfGiven(out.enableFallDetection, c.enableFallDetection);
  replaceIfGiven(out.enableFollowUp, c.enableFollowUp);
  replaceIfGiven(out.enableLongTermMissingDetection, c.enableLongTermMissingDetection);
  replaceIfGiven(out.enableNoBedReturnDetection, c.enableNoBedReturnDetection);
  replaceIfGiven(out.enableWanderingDetection, c.enableWanderingDetection);
  replaceIfGiven(out.longTermMissingDurationThreshold, c.longTermMissingDurationThreshold);
  replaceIfGiven(out.longTermMissingScheduleDefinition, c.longTermMissingScheduleDefinition);
  replaceIfGiven(out.noBedReturnDurationThreshold, c.noBedReturnDurationThreshold);
  replaceIfGiven(out.noBedReturnScheduleDefinition, c.noBedReturnScheduleDefinition);
  return out;
}

RoomSensor RoomSensor::copyWith(Changes c) const {
  RoomSensor out = *this;
  replaceIfGiven(out.settings, c.settings);
  return out;
}

}  // namespace ulvicore
