/*
 * Gives the administration's room records their JSON keys: the sensor, the room that nests it, a
 * page of rooms, and the body that changes a room. The keys of the nested roomset and organization
 * objects are in admin_user.cpp, beside those two types. A room is carried either in a page or
 * alone, so two envelope types are registered in the namespace and instantiated below it. The
 * update table's single key, sensorSettingsEnvironmentType, has no counterpart in AdminRoomDto, so
 * the environment type cannot be read back from a room record.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

// This record and the room overlap without using the same names. Both have sensorIsOnline, but the
// time of its last change is lastOnlineChange here and sensorIsOnlineLastChangedAt in the room,
// and hostname here is sensorHostname there. An entry copied from one table to the other needs its
// key and its member pointer changed together, since a pointer to a member of one struct does not
// fit the other.
ULVI_WIRE_FIELDS(AdminSensorInfoDto, {"id", &AdminSensorInfoDto::id}, {"duid", &AdminSensorInfoDto::duid},
                 {"serialNumber", &AdminSensorInfoDto::serialNumber}, {"hardware", &AdminSensorInfoDto::hardware},
                 {"firmwareVersion", &AdminSensorInfoDto::firmwareVersion},
                 {"kernelVersion", &AdminSensorInfoDto::kernelVersion},
                 {"algoVersion", &AdminSensorInfoDto::algoVersion}, {"hostname", &AdminSensorInfoDto::hostname},
                 {"ip", &AdminSensorInfoDto::ip}, {"ipWan", &AdminSensorInfoDto::ipWan},
                 {"mobile4gIp", &AdminSensorInfoDto::mobile4gIp}, {"macAddress", &AdminSensorInfoDto::macAddress},
                 {"macAddressWan", &AdminSensorInfoDto::macAddressWan},
                 {"sensorIsOnline", &AdminSensorInfoDto::sensorIsOnline},
                 {"lastOnlineChange", &AdminSensorInfoDto::lastOnlineChange})

ULVI_WIRE_FIELDS(AdminRoomDto, {"id", &AdminRoomDto::id}, {"label", &AdminRoomDto::label},
                 {"sensorHostname", &AdminRoomDto::sensorHostname}, {"sensorUserId", &AdminRoomDto::sensorUserId},
                 {"organizationLabel", &AdminRoomDto::organizationLabel}, {"roomsetId", &AdminRoomDto::roomsetId},
                 {"roomStatusCode", &AdminRoomDto::roomStatusCode}, {"createdAt", &AdminRoomDto::createdAt},
                 {"updatedAt", &AdminRoomDto::updatedAt}, {"roomset", &AdminRoomDto::roomset},
                 {"organization", &AdminRoomDto::organization}, {"sensor", &AdminRoomDto::sensor},
                 {"sensorIsOnline", &AdminRoomDto::sensorIsOnline},
                 {"sensorIsOnlineLastChangedAt", &AdminRoomDto::sensorIsOnlineLastChangedAt},
                 {"roomStableStateCode", &AdminRoomDto::roomStableStateCode},
                 {"roomStableStateCodeLastChangedAt", &AdminRoomDto::roomStableStateCodeLastChangedAt},
                 {"sensorSettingsEnableFallDetection", &AdminRoomDto::sensorSettingsEnableFallDetection},
                 {"sensorSettingsEnableBedexitdetection", &AdminRoomDto::sensorSettingsEnableBedexitdetection},
                 {"sensorSettingsEnableLongTermMissingDetection",
                  &AdminRoomDto::sensorSettingsEnableLongTermMissingDetection},
                 {"sensorSettingsEnableNoBedReturnDetection", &AdminRoomDto::sensorSettingsEnableNoBedReturnDetection},
                 {"sensorSettingsEnableWanderingDetection", &AdminRoomDto::sensorSettingsEnableWanderingDetection},
                 {"alertCount24h", &AdminRoomDto::alertCount24h}, {"alertCount7d", &AdminRoomDto::alertCount7d},
                 {"lastAlertAt", &AdminRoomDto::lastAlertAt}, {"lastCalibratedDate", &AdminRoomDto::lastCalibratedDate},
                 {"lastOrientedDate", &AdminRoomDto::lastOrientedDate},
                 {"detectorIsRunningFall", &AdminRoomDto::detectorIsRunningFall},
                 {"detectorIsRunningBedExit", &AdminRoomDto::detectorIsRunningBedExit},
                 {"detectorIsRunningWandering", &AdminRoomDto::detectorIsRunningWandering},
                 {"detectorIsRunningLTM", &AdminRoomDto::detectorIsRunningLTM},
                 {"detectorIsRunningNoBedReturn", &AdminRoomDto::detectorIsRunningNoBedReturn},
                 {"erpContractStage", &AdminRoomDto::erpContractStage}, {"erpContractId", &AdminRoomDto::erpContractId},
                 {"erpSerialId", &AdminRoomDto::erpSerialId})

ULVI_WIRE_FIELDS(EntityListResponseAdminRoomDto, {"entities", &EntityListResponseAdminRoomDto::entities},
                 {"totalCount", &EntityListResponseAdminRoomDto::totalCount},
                 {"skip", &EntityListResponseAdminRoomDto::skip}, {"take", &EntityListResponseAdminRoomDto::take})

ULVI_WIRE_FIELDS(AdminRoomUpdateDto,
                 {"sensorSettingsEnvironmentType", &AdminRoomUpdateDto::sensorSettingsEnvironmentType})

ULVI_WIRE_REGISTER(ULVIResponseEntityListResponseAdminRoomDto)
ULVI_WIRE_REGISTER(ULVIResponseAdminRoomDto)

}  // namespace ulvicore

// The page envelope, promised by the first extern template line of admin_room.h. An explicit
// instantiation compiles the template's members here even though nothing in this source calls
// them, which is what lets other sources link to them.
template struct ulvi::wire::Envelope<std::optional<ulvicore::EntityListResponseAdminRoomDto>>;
// The one-room envelope is a different type from the page envelope, so it needs its own
// instantiation. An envelope with another payload type would need the same pair: extern in the
// header, definition here.
template struct ulvi::wire::Envelope<std::optional<ulvicore::AdminRoomDto>>;
