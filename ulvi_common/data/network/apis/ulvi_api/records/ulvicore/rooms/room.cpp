#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::replaceIfGiven;

ULVI_WIRE_ENUM_MEMBERS(FrontState, frontState, {"value_0", 0}, {"value_1", 1}, {"value_2", 2}, {"value_3", 3},
                       {"value_4", 4}, {"value_5", 5}, {"value_6", 6}, {"value_7", 7}, {"value_8", 8}, {"value_9", 9},
                       {"value_10", 10}, {"value_11", 11}, {"value_12", 12}, {"value_13", 13}, {"value_14", 14},
                       {"value_15", 15}, {"$value_1", -1})

ULVI_WIRE_FIELDS(PreviewData, {"image", &PreviewData::image}, {"date", &PreviewData::date})

ULVI_WIRE_FIELDS(
    Room, {"createdAt", &Room::createdAt}, {"dashboardPosition", &Room::dashboardPosition}, {"label", &Room::label},
    {"externalID", &Room::externalID}, {"state", &Room::state}, {"lastOrientedDate", &Room::lastOrientedDate},
    {"lastCalibratedDate", &Room::lastCalibratedDate}, {"lastInstalledDate", &Room::lastInstalledDate},
    {"lastInstalledByUserId", &Room::lastInstalledByUserId}, {"lastInstalledByName", &Room::lastInstalledByName},
    {"lastOrientedByUserId", &Room::lastOrientedByUserId}, {"lastOrientedByName", &Room::lastOrientedByName},
    {"lastCalibratedByUserId", &Room::lastCalibratedByUserId}, {"lastCalibratedByName", &Room::lastCalibratedByName},
    {"authorizedUserOIDList", &Room::authorizedUserOIDList}, {"admissionList", &Room::admissionList},
    {"lastPreviewImage", &Room::lastPreviewImage}, {"sensor", &Room::sensor}, {"userSensor", &Room::userSensor},
    {"spokenTextOverride", &Room::spokenTextOverride}, {"migrationId", &Room::migrationId},
    {"frontstate", &Room::frontstate}, {"oid", &Room::oid}, {"version", &Room::version})

ULVI_WIRE_FIELDS(RoomVersion, {"oid", &RoomVersion::oid}, {"version", &RoomVersion::version},
                 {"admissionList", &RoomVersion::admissionList})

ULVI_WIRE_FIELDS(RoomUpdateMultilingualSpokenTextOverride, {"fr", &RoomUpdateMultilingualSpokenTextOverride::fr},
                 {"nl", &RoomUpdateMultilingualSpokenTextOverride::nl},
                 {"en", &RoomUpdateMultilingualSpokenTextOverride::en},
                 {"de", &RoomUpdateMultilingualSpokenTextOverride::de})

ULVI_WIRE_FIELDS(PostRoomUpdateRequest, {"oid", &PostRoomUpdateRequest::oid},
                 {"roomsetOID", &PostRoomUpdateRequest::roomsetOID},
                 {"dashboardPosition", &PostRoomUpdateRequest::dashboardPosition},
                 {"label", &PostRoomUpdateRequest::label}, {"externalID", &PostRoomUpdateRequest::externalID},
                 {"spokenTextOverride", &PostRoomUpdateRequest::spokenTextOverride})

ULVI_WIRE_FIELDS(AskPreviewEvaluationData)

ULVI_WIRE_REGISTER(ULVIResponseRoom)

Room Room::copyWith(Changes c) const {
  Room out = *this;  // the admission list is shared, not copied
  replaceIfGiven(out.dashboardPosition, c.dashboardPosition);
  replaceIfGiven(out.externalID, c.externalID);
  replaceIfGiven(out.label, c.label);
  replaceIfGiven(out.sensor, c.sensor);
  replaceIfGiven(out.spokenTextOverride, c.spokenTextOverride);
  replaceIfGiven(out.version, c.version);
  return out;
}

RoomVersion RoomVersion::of(const Room& room) {
  RoomVersion out{.oid = room.oid, .version = room.version};
  out.admissionList.reserve(room.admissionList.size());
  for (const Admission& admission : room.admissionList) out.admissionList.push_back(AdmissionVersion::of(admission));
  return out;
}

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::Room>>;
