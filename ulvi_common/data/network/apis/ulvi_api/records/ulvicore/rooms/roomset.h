#pragma once

// The core server's roomset (care unit) as the server sends it, the roomset as the program sends it and as
// the core-server event stream carries it, the roomset's location, and its version reference of the
// short-poll request. "featureBedexitEnabled" has a lower-case e, "timezone" is all lower case.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/roomset_settings.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"
#include "ulvi_common/data/network/wire/member_list.h"

namespace ulvicore {

struct Location {
  std::optional<std::string> building{};
  std::optional<std::string> level{};
  ULVI_WIRE_RECORD(Location)
};

// The members of the roomset and of its request, in writer order (member_list.h).
#define ULVICORE_ROOMSET_MEMBERS(FIELD, LIST, KEPT)                     \
  KEPT(std::optional<DateTime>, createdAt)                              \
  ULVI_ROOMSET_FEATURE_MEMBERS(FIELD)                                   \
  FIELD(std::optional<bool>, featureCloseFollowUpAlways)                \
  FIELD(std::optional<std::int64_t>, featureCloseFollowUpWindowMinutes) \
  ULVI_ROOMSET_REPORT_AND_LIST_MEMBERS(FIELD, LIST)                     \
  FIELD(std::optional<std::string>, migrationId)                        \
  KEPT(std::optional<std::string>, oid)                                 \
  KEPT(std::optional<std::int64_t>, version)

struct Roomset {
  ULVICORE_ROOMSET_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_MEMBER, ULVI_WIRE_MEMBER)
  ULVI_WIRE_RECORD(Roomset)
};

// Body of POST /roomset and the roomset of the core-server event stream. The keys of Roomset; the two lists
// read as [] when absent, but a body the program builds may leave them unset, and then they are not
// written (a creation body has neither, a user-rights body only authorizedUserOIDList).
struct PutRoomsetCreateRequest {
  ULVICORE_ROOMSET_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_MEMBER)

  // What a roomset update may set; an unset member keeps the current value, so nothing is cleared.
  // createdAt, oid and version always come from the copied record. The follow-up window and its
  // always-on switch are here so that a held record shows a saved window at once.
  struct Changes {
    ULVICORE_ROOMSET_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_NO_MEMBER)
  };
  PutRoomsetCreateRequest copyWith(Changes changes) const;
  ULVI_WIRE_RECORD(PutRoomsetCreateRequest)
};

// A roomset's version reference in the short-poll request. Sent only.
struct RoomsetVersion {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::vector<RoomVersion> roomList{};
  // The held roomset's identifier and version, with one room version per room in the roomset's order.
  static RoomsetVersion of(const Roomset& roomset);
  ULVI_WIRE_RECORD(RoomsetVersion)
};

using ULVIResponseRoomset = Envelope<std::optional<Roomset>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in roomset.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::Roomset>>;
