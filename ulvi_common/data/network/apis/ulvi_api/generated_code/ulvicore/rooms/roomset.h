#pragma once

// The core server's roomset (care unit) as the server sends it, the roomset as the program sends it and as
// the core-server event stream carries it, the roomset's location, and its version reference of the
// short-poll request. "featureBedexitEnabled" has a lower-case e, "timezone" is all lower case.
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct Location {
  std::optional<std::string> building{};
  std::optional<std::string> level{};
  ULVI_WIRE_RECORD(Location)
};

struct Roomset {
  std::optional<DateTime> createdAt{};
  std::optional<std::string> label{};
  std::optional<Location> location{};
  std::optional<bool> featureFallEnabled{};
  std::optional<bool> featureBedexitEnabled{};
  std::optional<bool> featureLongTermMissingEnabled{};
  std::optional<bool> featureNoBedReturnEnabled{};
  std::optional<bool> featureWanderingEnabled{};
  std::optional<bool> featureCloseFollowUpEnabled{};
  std::optional<bool> featureCloseFollowUpAlways{};
  std::optional<std::int64_t> featureCloseFollowUpWindowMinutes{};
  std::optional<bool> featureWeeklyReportEnabled{};
  std::optional<bool> featureMonthlyReportEnabled{};
  std::optional<bool> featureYearlyReportEnabled{};
  std::optional<std::int64_t> weeklyReportDayOfWeek{};
  std::optional<std::string> timezone{};
  std::optional<std::string> organizationLabel{};
  std::vector<std::string> authorizedUserOIDList{};
  SharedList<Room> roomList{};  // shared by copies and merges, never copied
  std::optional<std::string> migrationId{};
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};
  ULVI_WIRE_RECORD(Roomset)
};

// Body of POST /roomset and the roomset of the core-server event stream. The keys of Roomset; the two lists
// read as [] when absent, but a body the program builds may leave them unset, and then they are not
// written (a creation body has neither, a user-rights body only authorizedUserOIDList).
struct PutRoomsetCreateRequest {
  std::optional<DateTime> createdAt{};
  std::optional<std::string> label{};
  std::optional<Location> location{};
  std::optional<bool> featureFallEnabled{};
  std::optional<bool> featureBedexitEnabled{};
  std::optional<bool> featureLongTermMissingEnabled{};
  std::optional<bool> featureNoBedReturnEnabled{};
  std::optional<bool> featureWanderingEnabled{};
  std::optional<bool> featureCloseFollowUpEnabled{};
  std::optional<bool> featureCloseFollowUpAlways{};
  std::optional<std::int64_t> featureCloseFollowUpWindowMinutes{};
  std::optional<bool> featureWeeklyReportEnabled{};
  std::optional<bool> featureMonthlyReportEnabled{};
  std::optional<bool> featureYearlyReportEnabled{};
  std::optional<std::int64_t> weeklyReportDayOfWeek{};
  std::optional<std::string> timezone{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::vector<std::string>> authorizedUserOIDList{};
  std::optional<SharedList<Room>> roomList{};
  std::optional<std::string> migrationId{};
  std::optional<std::string> oid{};
  std::optional<std::int64_t> version{};

  // What a roomset update may set; an unset member keeps the current value, so nothing is cleared.
  // createdAt, oid and version always come from the copied record. The follow-up window and its
  // always-on switch are here so that a held record shows a saved window at once.
  struct Changes {
    std::optional<std::vector<std::string>> authorizedUserOIDList{};
    std::optional<bool> featureBedexitEnabled{};
    std::optional<bool> featureCloseFollowUpEnabled{};
    std::optional<bool> featureFallEnabled{};
    std::optional<bool> featureLongTermMissingEnabled{};
    std::optional<bool> featureMonthlyReportEnabled{};
    std::optional<bool> featureNoBedReturnEnabled{};
    std::optional<bool> featureWanderingEnabled{};
    std::optional<bool> featureWeeklyReportEnabled{};
    std::optional<bool> featureYearlyReportEnabled{};
    std::optional<std::string> label{};
    std::optional<Location> location{};
    std::optional<std::string> migrationId{};
    std::optional<std::string> organizationLabel{};
    std::optional<SharedList<Room>> roomList{};
    std::optional<std::string> timezone{};
    std::optional<std::int64_t> weeklyReportDayOfWeek{};
    std::optional<bool> featureCloseFollowUpAlways{};
    std::optional<std::int64_t> featureCloseFollowUpWindowMinutes{};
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
