#pragma once

// The open API's roomset (care unit). The same record is the body of the roomset writes (PUT and POST
// /roomset) and how every roomset the open API server reports is read: in the fleet short polling, in the
// event stream's roomset messages and in the answer to a creation. "featureBedexitEnabled" has a
// lower-case e, "timezone" is all lower case.
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/roomset_settings.h"
#include "ulvi_common/data/network/wire/member_list.h"

namespace openapi {

// The members of the roomset, in writer order (member_list.h). The open API reads the record and writes the
// request as one type, so the two lists are optional here: they read as [] when absent, so a roomset that came
// from the server writes both; a body the program builds may leave them unset and then sends neither (a
// creation has none, a rights update only authorizedUserOIDList).
#define OPENAPI_ROOMSET_MEMBERS(FIELD, LIST, KEPT)  \
  KEPT(std::optional<std::string>, oid)             \
  KEPT(std::optional<std::int64_t>, version)        \
  KEPT(std::optional<DateTime>, createdAt)          \
  ULVI_ROOMSET_FEATURE_MEMBERS(FIELD)               \
  ULVI_ROOMSET_REPORT_AND_LIST_MEMBERS(FIELD, LIST) \
  FIELD(std::optional<bool>, isReadyForMigration)

struct PutRoomsetCreateRequest {
  OPENAPI_ROOMSET_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_MEMBER)

  // What a roomset update may set; an unset member keeps the current value, so nothing is cleared.
  // oid, version and createdAt always come from the copied record.
  struct Changes {
    OPENAPI_ROOMSET_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_NO_MEMBER)
  };
  PutRoomsetCreateRequest copyWith(Changes changes) const;

  // How the fleet short polling and the event stream read a roomset object: its rooms' detection time
  // ranges repaired first (each range rebuilt with its four numbers, a missing one as 0), then read. A
  // shape the repair cannot walk (roomList not a list, a range that is not an object) fails like any other
  // read, with ulvi::wire::ReadError. Pure, like fromJson.
  static PutRoomsetCreateRequest fromJsonWithTimeRangeRepair(base::json::Json roomset);
  // The same, straight from outside text or its parsed DOM (dom_value.h), with the same record or error, but
  // without a Json: the shapes are checked on the DOM and the reader reads a missing number of a range as 0.
  static PutRoomsetCreateRequest fromTextWithTimeRangeRepair(std::string_view text);
  static PutRoomsetCreateRequest fromDomWithTimeRangeRepair(const ulvi::wire::DomValue& roomset);
  ULVI_WIRE_RECORD(PutRoomsetCreateRequest)
};

}  // namespace openapi
