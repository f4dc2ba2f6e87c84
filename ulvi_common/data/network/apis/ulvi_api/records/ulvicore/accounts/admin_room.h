/*
 * Holds one room as the administration reports it, with its sensor, roomset and organization as
 * nested optional objects. Rooms come in a page or singly, and both forms are wrapped in an
 * Envelope with an optional payload, so a reader checks the payload first and then each nested
 * object before using its members. Most single values are optional too, which keeps a missing one
 * apart from false, 0 or an empty text. Changes go out in a small record of their own, not in an
 * edited AdminRoomDto.
 */
#pragma once

// The administration view of rooms (GET /admin/entities/enriched/rooms) with the room's sensor, and the
// body that changes a room's environment type. `sensorIsOnline` 1 is online; other values are the server's.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct AdminSensorInfoDto {
  std::optional<std::string> id{};
  std::optional<std::string> duid{};
  std::optional<std::string> serialNumber{};
  std::optional<std::string> hardware{};
  std::optional<std::string> firmwareVersion{};
  std::optional<std::string> kernelVersion{};
  std::optional<std::string> algoVersion{};
  std::optional<std::string> hostname{};
  std::optional<std::string> ip{};
  std::optional<std::string> ipWan{};
  std::optional<std::string> mobile4gIp{};
  std::optional<std::string> macAddress{};
  std::optional<std::string> macAddressWan{};
  // A number and not a bool: compare the value with 1, because testing the optional itself is
  // already true for a stored 0.
  std::optional<std::int64_t> sensorIsOnline{};
  std::optional<DateTime> lastOnlineChange{};
  ULVI_WIRE_RECORD(AdminSensorInfoDto)
};

struct AdminRoomDto {
  std::optional<std::string> id{};
  std::optional<std::string> label{};
  std::optional<std::string> sensorHostname{};
  std::optional<std::string> sensorUserId{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> roomsetId{};
  std::optional<std::int64_t> roomStatusCode{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> updatedAt{};
  // This type and the next come from admin_user.h. Optionals hold their value inside the room, so
  // all three nested types must be complete at this point, and AdminSensorInfoDto has to stay
  // above.
  std::optional<AdminRoomsetBasicDto> roomset{};
  std::optional<AdminOrganizationBasicDto> organization{};
  std::optional<AdminSensorInfoDto> sensor{};
  // Separate from the nested sensor's member of the same name, so it can be set while sensor is
  // not; nothing in the record keeps the two equal.
  std::optional<std::int64_t> sensorIsOnline{};
  std::optional<DateTime> sensorIsOnlineLastChangedAt{};
  std::optional<std::string> roomStableStateCode{};
  std::optional<DateTime> roomStableStateCodeLastChangedAt{};
  std::optional<bool> sensorSettingsEnableFallDetection{};
  // Small e and d in "Bedexitdetection", unlike detectorIsRunningBedExit below; the key is spelled
  // the same way.
  std::optional<bool> sensorSettingsEnableBedexitdetection{};
  std::optional<bool> sensorSettingsEnableLongTermMissingDetection{};
  std::optional<bool> sensorSettingsEnableNoBedReturnDetection{};
  std::optional<bool> sensorSettingsEnableWanderingDetection{};
  std::optional<std::int64_t> alertCount24h{};
  std::optional<std::int64_t> alertCount7d{};
  std::optional<DateTime> lastAlertAt{};
  std::optional<DateTime> lastCalibratedDate{};
  std::optional<DateTime> lastOrientedDate{};
  std::optional<bool> detectorIsRunningFall{};
  std::optional<bool> detectorIsRunningBedExit{};
  std::optional<bool> detectorIsRunningWandering{};
  std::optional<bool> detectorIsRunningLTM{};
  std::optional<bool> detectorIsRunningNoBedReturn{};
  std::optional<std::string> erpContractStage{};
  std::optional<std::int64_t> erpContractId{};
  std::optional<std::int64_t> erpSerialId{};
  ULVI_WIRE_RECORD(AdminRoomDto)
};

struct EntityListResponseAdminRoomDto {
  std::vector<AdminRoomDto> entities{};
  // A reported 0 is a set value and a missing count is unset; value_or(0) would merge the two.
  std::optional<std::int64_t> totalCount{};
  std::optional<std::int64_t> skip{};
  std::optional<std::int64_t> take{};
  ULVI_WIRE_RECORD(EntityListResponseAdminRoomDto)
};

// Body of PUT /admin/entities/enriched/rooms/{roomId}: the one key the program sets ("room", "toilet",
// "common_room", "corridor"). The server's other update members are never sent, so not declared.
struct AdminRoomUpdateDto {
  // Not optional: a default-built body holds an empty text here, so the caller has to fill it
  // before sending.
  std::string sensorSettingsEnvironmentType{};
  ULVI_WIRE_RECORD(AdminRoomUpdateDto)
};

using ULVIResponseEntityListResponseAdminRoomDto = Envelope<std::optional<EntityListResponseAdminRoomDto>>;
using ULVIResponseAdminRoomDto = Envelope<std::optional<AdminRoomDto>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in admin_room.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::EntityListResponseAdminRoomDto>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::AdminRoomDto>>;
