#pragma once

// Body of the open API's POST /short-polling: the versions of the roomsets, rooms and stays the client
// holds, so that the server answers with what changed. Every list is written, empty or not. Not the core
// server's namesakes (whose stays carry no alert version).
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/openapi_record.h"

namespace openapi {

// The version of a stay's current alert; no builder sets it.
struct AlertVersion {
  std::optional<std::int64_t> id{};
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(AlertVersion)
};

struct AdmissionVersion {
  std::optional<std::int64_t> id{};  // a number on the open API
  std::optional<std::int64_t> version{};
  std::optional<AlertVersion> alertVersion{};
  ULVI_WIRE_RECORD(AdmissionVersion)
};

struct RoomVersion {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::vector<AdmissionVersion> admissionList{};
  ULVI_WIRE_RECORD(RoomVersion)
};

struct RoomsetVersion {
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  std::vector<RoomVersion> roomList{};
  ULVI_WIRE_RECORD(RoomsetVersion)
};

// The client's version of the user data; the client always sends 0.
struct UserVersion {
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(UserVersion)
};

struct ShortPollRequest {
  std::vector<RoomsetVersion> roomsetList{};
  std::optional<UserVersion> user{};
  std::optional<bool> augmented{};                 // true on full polls only, absent otherwise
  std::optional<std::string> organizationLabel{};  // only for the maker's administrators

  // A given label replaces the record's, an absent one keeps it; the rest is copied unchanged.
  struct Changes {
    std::optional<std::string> organizationLabel{};
  };
  ShortPollRequest copyWith(Changes changes) const;

  // A full poll: no roomsets, user version 0, augmented.
  static ShortPollRequest full(std::optional<std::string> organizationLabel);
  // An incremental poll from the `roomsetList` of the last answer, as JSON: of each roomset its oid,
  // version and rooms, of each room its oid, version and stays, of each stay its id and version (nothing
  // else, an alert version neither), user version 0 and no `augmented`; read with the record's reader, so a
  // value of the wrong type throws ulvi::wire::ReadError. Pure.
  static ShortPollRequest incremental(const base::json::Json& lastRoomsetList,
                                      std::optional<std::string> organizationLabel);
  ULVI_WIRE_RECORD(ShortPollRequest)
};

}  // namespace openapi
