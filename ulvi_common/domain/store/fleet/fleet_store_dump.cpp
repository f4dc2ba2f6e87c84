// FleetStore: its debug text.
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

// ---- text dump ----

std::string FleetStore::toString() const {
  // A missing organization is printed as "null", so the dump also works before one is chosen or
  // after the store was cleared.
  auto orgText = [](const OrganizationPtr& o) { return o ? o->organizationLabel() : std::string("null"); };
  auto roomsText = [](const std::vector<RoomPtr>& rooms) {
    std::vector<std::string> labels;
    // A room is named by its label, else by its oid, else as "N/A". The pointers are used
    // unchecked, so the list must not hold a null room.
    for (const auto& r : rooms) labels.push_back(r->label() ? *r->label() : r->oid().value_or("N/A"));
    return debugText(labels);
  };
  std::vector<std::string> orgs;
  for (const auto& o : organizationList_.peek()) orgs.push_back(orgText(o));
  std::string selected = "{";
  std::size_t n = 0;
  // The counter serves only to put the separator before every entry but the first: roomsets A and
  // B give "{A, B}", and an empty selection gives "{}".
  for (const auto& rs : selectedRoomsets_.peek()) selected += (n++ ? ", " : "") + rs->label().value_or("null");
  selected += "}";
  auto roomText = [](const RoomPtr& r) { return r ? r->oid().value_or("null") : std::string("null"); };
  auto roomsetText = [](const RoomsetPtr& r) { return r ? r->label().value_or("null") : std::string("null"); };
  // Cells are read with peek, and the two computed room lists inside untracked because their
  // getters are tracked reads. Dumping the store from within a reaction thus does not make that
  // reaction depend on these fields.
  return DebugDump()
      .add("organizationList", orgs)
      .add("sp_loading", sp_loading_.peek())
      .add("sp_count", sp_count_.peek())
      .add("sp_max", sp_max_.peek())
      .add("sp_delay", sp_delay_.peek())
      .add("initialized", initialized_.peek())
      .add("isNewLogin", isNewLogin_.peek())
      .line("currentMinute", wire::formatDateTime(currentMinute_.peek()))
      .add("ulvicorePreviewModeEnabled", ulvicorePreviewModeEnabled_.peek())
      .line("currentRoomset", roomsetText(currentRoomset_.peek()))
      .line("currentRoom", roomText(currentRoom_.peek()))
      .line("selectedRoomsets", selected)
      .add("hasExplicitRoomsetSelection", hasExplicitRoomsetSelection_.peek())
      .line("currentOrganization", orgText(currentOrganizationCell_.peek()))
      .line("allRooms", base::rx::untracked([&] { return roomsText(allRooms()); }))
      .line("allRoomsSorted", base::rx::untracked([&] { return roomsText(allRoomsSorted()); }))
      .block();
}

}  // namespace ulvi
