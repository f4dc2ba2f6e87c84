/*
 * Fills test organizations, roomsets and rooms with records stored under a `source` key. Serving a
 * roomset or room does two things that belong together: the object joins the organization's list,
 * and its `oid` joins the references kept under the same `source`. Entries are appended with no
 * look for an earlier one, so each object is served once per fixture.
 */
#include "tests/support/models/core_records.h"

#include <utility>
#include <vector>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace ulvi::test {

void serveCoreOrganization(ObservableOrganization& o, const std::string& source, bool readyToMigrate,
                           bool withServerRecord) {
  o.SourceDTO_ErpData().set(source, ulvicore::Organization{.readyToMigrate = readyToMigrate});
  if (withServerRecord)
    o.SourceDTO_Organization().set(source, ulvicore::Organization{.readyToMigrate = readyToMigrate});
}

void serveCoreRoomset(ObservableOrganization& o, const std::shared_ptr<ObservableRoomset>& rs,
                      const std::string& source, const std::string& oid, std::optional<std::string> label) {
  rs->SourceDTO_Roomset().set(source, ulvicore::Roomset{.label = std::move(label), .oid = oid});
  o.dtoRoomsets().push_back(rs);
  o.SourceDTO_RoomsetRefs().update(source, [&](auto& refs) { refs.push_back(oid); });
}

void serveCoreRoom(ObservableOrganization& o, ObservableRoomset* rs, const std::shared_ptr<ObservableRoom>& r,
                   const std::string& source, const std::string& oid, std::optional<std::int64_t> position,
                   std::optional<std::string> label) {
  // A room without a label shows its oid: oid "r1" and no label give label "r1". The roomset's
  // label above stays empty instead.
  r->SourceDTO_Rooms().set(source,
                           ulvicore::Room{.dashboardPosition = position, .label = label ? *label : oid, .oid = oid});
  o.allRooms().push_back(r);
  o.SourceDTO_RoomRefs().update(source, [&](auto& refs) { refs.push_back(oid); });
  // With a null `rs` the room is referenced by the organization alone.
  if (rs) rs->SourceDTO_RoomRefs().update(source, [&](auto& refs) { refs.push_back(oid); });
}

}  // namespace ulvi::test
