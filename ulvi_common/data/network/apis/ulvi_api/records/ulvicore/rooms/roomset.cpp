#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(Location, {"building", &Location::building}, {"level", &Location::level})

ULVI_WIRE_FIELD_LIST(Roomset, ULVICORE_ROOMSET_MEMBERS)
ULVI_WIRE_FIELD_LIST(PutRoomsetCreateRequest, ULVICORE_ROOMSET_MEMBERS)

ULVI_WIRE_FIELDS(RoomsetVersion, {"oid", &RoomsetVersion::oid}, {"version", &RoomsetVersion::version},
                 {"roomList", &RoomsetVersion::roomList})

ULVI_WIRE_REGISTER(ULVIResponseRoomset)

ULVI_WIRE_COPY_WITH(PutRoomsetCreateRequest, ULVICORE_ROOMSET_MEMBERS)

RoomsetVersion RoomsetVersion::of(const Roomset& roomset) {
  RoomsetVersion out{.oid = roomset.oid, .version = roomset.version};
  out.roomList.reserve(roomset.roomList.size());
  for (const Room& room : roomset.roomList) out.roomList.push_back(RoomVersion::of(room));
  return out;
}

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::Roomset>>;
