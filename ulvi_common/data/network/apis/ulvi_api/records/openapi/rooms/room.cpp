#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using ulvi::wire::replaceIfGiven;
using SpokenOverride = RoomUpdateMultilingualSpokenTextOverride;

ULVI_WIRE_FIELDS(MultilingualText, {"fr", &MultilingualText::fr}, {"nl", &MultilingualText::nl},
                 {"en", &MultilingualText::en}, {"ar", &MultilingualText::ar}, {"de", &MultilingualText::de},
                 {"sp", &MultilingualText::sp}, {"pt", &MultilingualText::pt})

ULVI_WIRE_FIELDS(Location, {"building", &Location::building}, {"level", &Location::level})

ULVI_WIRE_FIELDS(Room, {"oid", &Room::oid}, {"version", &Room::version},
                 {"dashboardPosition", &Room::dashboardPosition}, {"label", &Room::label},
                 {"externalID", &Room::externalID}, {"authorizedUserOIDList", &Room::authorizedUserOIDList},
                 {"admissionList", &Room::admissionList}, {"lastPreviewImage", &Room::lastPreviewImage},
                 {"sensor", &Room::sensor}, {"userSensor", &Room::userSensor},
                 {"spokenTextOverride", &Room::spokenTextOverride})

ULVI_WIRE_FIELDS(RoomUpdateMultilingualSpokenTextOverride, {"fr", &SpokenOverride::fr}, {"nl", &SpokenOverride::nl},
                 {"en", &SpokenOverride::en}, {"de", &SpokenOverride::de})

ULVI_WIRE_FIELDS(PostRoomUpdateRequest, {"oid", &PostRoomUpdateRequest::oid},
                 {"roomsetOID", &PostRoomUpdateRequest::roomsetOID},
                 {"dashboardPosition", &PostRoomUpdateRequest::dashboardPosition},
                 {"label", &PostRoomUpdateRequest::label}, {"externalID", &PostRoomUpdateRequest::externalID},
                 {"spokenTextOverride", &PostRoomUpdateRequest::spokenTextOverride})

Room Room::copyWith(Changes c) const {
  Room out = *this;  // the admission list is shared, not copied
  replaceIfGiven(out.dashboardPosition, c.dashboardPosition);
  replaceIfGiven(out.externalID, c.externalID);
  replaceIfGiven(out.label, c.label);
  replaceIfGiven(out.sensor, c.sensor);
  replaceIfGiven(out.spokenTextOverride, c.spokenTextOverride);
  return out;
}

Room Room::copyWithSensorSettings(RoomSensorSettings::Changes changes) const {
  if (!sensor || !sensor->settings) return *this;
  return copyWith({.sensor = sensor->copyWith({.settings = sensor->settings->copyWith(std::move(changes))})});
}

}  // namespace openapi
