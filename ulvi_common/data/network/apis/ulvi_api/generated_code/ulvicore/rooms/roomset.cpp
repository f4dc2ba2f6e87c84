/*
 * Binds the core server's roomset records to their JSON keys, derives changed copies of a sendable
 * roomset and reduces a held roomset to its version reference. Roomset and PutRoomsetCreateRequest
 * carry the same keys but have separate tables, so a new key has to go into both structs and both
 * tables. copyWith starts from the current record and lays the given changes over it, while
 * RoomsetVersion::of goes through the rooms and leaves each room's part to RoomVersion::of. The
 * envelope around a roomset answer is instantiated here for the whole program.
 */
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/roomset.h"

#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

using ulvi::wire::replaceIfGiven;

// The key strings stand apart from the member names, so renaming a member leaves the wire format
// as it is, while editing a string changes it.
ULVI_WIRE_FIELDS(Location, {"building", &Location::building}, {"level", &Location::level})

ULVI_WIRE_FIELDS(Roomset, {"createdAt", &Roomset::createdAt}, {"label", &Roomset::label},
                 {"location", &Roomset::location}, {"featureFallEnabled", &Roomset::featureFallEnabled},
                 {"featureBedexitEnabled", &Roomset::featureBedexitEnabled},
                 {"featureLongTermMissingEnabled", &Roomset::featureLongTermMissingEnabled},
                 {"featureNoBedReturnEnabled", &Roomset::featureNoBedReturnEnabled},
                 {"featureWanderingEnabled", &Roomset::featureWanderingEnabled},
                 {"featureCloseFollowUpEnabled", &Roomset::featureCloseFollowUpEnabled},
                 {"featureCloseFollowUpAlways", &Roomset::featureCloseFollowUpAlways},
                 {"featureCloseFollowUpWindowMinutes", &Roomset::featureCloseFollowUpWindowMinutes},
                 {"featureWeeklyReportEnabled", &Roomset::featureWeeklyReportEnabled},
                 {"featureMonthlyReportEnabled", &Roomset::featureMonthlyReportEnabled},
                 {"featureYearlyReportEnabled", &Roomset::featureYearlyReportEnabled},
                 {"weeklyReportDayOfWeek", &Roomset::weeklyReportDayOfWeek}, {"timezone", &Roomset::timezone},
                 {"organizationLabel", &Roomset::organizationLabel},
                 {"authorizedUserOIDList", &Roomset::authorizedUserOIDList}, {"roomList", &Roomset::roomList},
                 {"migrationId", &Roomset::migrationId}, {"oid", &Roomset::oid}, {"version", &Roomset::version})

using Put = PutRoomsetCreateRequest;
// The same keys as in Roomset's table, bound through the Put alias to keep the lines short. Many
// members share a type, so a key paired with the wrong member of that type would still compile.
ULVI_WIRE_FIELDS(PutRoomsetCreateRequest, {"createdAt", &Put::createdAt}, {"label", &Put::label},
                 {"location", &Put::location}, {"featureFallEnabled", &Put::featureFallEnabled},
                 {"featureBedexitEnabled", &Put::featureBedexitEnabled},
                 {"featureLongTermMissingEnabled", &Put::featureLongTermMissingEnabled},
                 {"featureNoBedReturnEnabled", &Put::featureNoBedReturnEnabled},
                 {"featureWanderingEnabled", &Put::featureWanderingEnabled},
                 {"featureCloseFollowUpEnabled", &Put::featureCloseFollowUpEnabled},
                 {"featureCloseFollowUpAlways", &Put::featureCloseFollowUpAlways},
                 {"featureCloseFollowUpWindowMinutes", &Put::featureCloseFollowUpWindowMinutes},
                 {"featureWeeklyReportEnabled", &Put::featureWeeklyReportEnabled},
                 {"featureMonthlyReportEnabled", &Put::featureMonthlyReportEnabled},
                 {"featureYearlyReportEnabled", &Put::featureYearlyReportEnabled},
                 {"weeklyReportDayOfWeek", &Put::weeklyReportDayOfWeek}, {"timezone", &Put::timezone},
                 {"organizationLabel", &Put::organizationLabel}, {"authorizedUserOIDList", &Put::authorizedUserOIDList},
                 {"roomList", &Put::roomList}, {"migrationId", &Put::migrationId}, {"oid", &Put::oid},
                 {"version", &Put::version})

ULVI_WIRE_FIELDS(RoomsetVersion, {"oid", &RoomsetVersion::oid}, {"version", &RoomsetVersion::version},
                 {"roomList", &RoomsetVersion::roomList})

ULVI_WIRE_REGISTER(ULVIResponseRoomset)

PutRoomsetCreateRequest PutRoomsetCreateRequest::copyWith(Changes c) const {
  // Starting from the full copy is what carries oid, version and createdAt over, since no line
  // below touches them. It also means that a member added to Changes has no effect until it gets
  // its own line here.
  PutRoomsetCreateRequest out = *this;  // the room list is shared, not copied
  // A given list replaces the held one as a whole. An empty list counts as given and so removes
  // every user, whereas an unset one keeps them.
  replaceIfGiven(out.authorizedUserOIDList, c.authorizedUserOIDList);
  replaceIfGiven(out.featureBedexitEnabled, c.featureBedexitEnabled);
  replaceIfGiven(out.featureCloseFollowUpEnabled, c.featureCloseFollowUpEnabled);
  replaceIfGiven(out.featureFallEnabled, c.featureFallEnabled);
  replaceIfGiven(out.featureLongTermMissingEnabled, c.featureLongTermMissingEnabled);
  replaceIfGiven(out.featureMonthlyReportEnabled, c.featureMonthlyReportEnabled);
  replaceIfGiven(out.featureNoBedReturnEnabled, c.featureNoBedReturnEnabled);
  replaceIfGiven(out.featureWanderingEnabled, c.featureWanderingEnabled);
  replaceIfGiven(out.featureWeeklyReportEnabled, c.featureWeeklyReportEnabled);
  replaceIfGiven(out.featureYearlyReportEnabled, c.featureYearlyReportEnabled);
  replaceIfGiven(out.label, c.label);
  // Replaced as one value: a held building "A", level "1" changed with a Location that has only
  // level "2" ends up without a building.
  replaceIfGiven(out.location, c.location);
  replaceIfGiven(out.migrationId, c.migrationId);
  replaceIfGiven(out.organizationLabel, c.organizationLabel);
  // Swaps in the given list rather than merging room by room, so the caller has to pass every room
  // that should remain.
  replaceIfGiven(out.roomList, c.roomList);
  replaceIfGiven(out.timezone, c.timezone);
  replaceIfGiven(out.weeklyReportDayOfWeek, c.weeklyReportDayOfWeek);
  // The switch and the window are taken over independently: giving 30 minutes alone leaves the
  // switch as it was.
  replaceIfGiven(out.featureCloseFollowUpAlways, c.featureCloseFollowUpAlways);
  replaceIfGiven(out.featureCloseFollowUpWindowMinutes, c.featureCloseFollowUpWindowMinutes);
  return out;
}

// Expects the Roomset form, whose room list is a plain member, so there is no unset list to
// handle. A roomset with three rooms gives three entries, and one without rooms gives an empty
// list.
RoomsetVersion RoomsetVersion::of(const Roomset& roomset) {
  RoomsetVersion out{.oid = roomset.oid, .version = roomset.version};
  out.roomList.reserve(roomset.roomList.size());
  // No room is skipped, even one without an identifier, so the entries match the rooms position by
  // position.
  for (const Room& room : roomset.roomList) out.roomList.push_back(RoomVersion::of(room));
  return out;
}

}  // namespace ulvicore

// Counterpart of the header's extern template declaration; without it, code using the envelope's
// members would not link. It stands after the closing brace because an explicit instantiation has
// to be in a namespace that encloses the template, which ulvicore does not.
template struct ulvi::wire::Envelope<std::optional<ulvicore::Roomset>>;
