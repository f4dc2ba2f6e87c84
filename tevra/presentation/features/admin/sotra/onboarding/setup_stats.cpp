/*
 * Walks an organization's roomsets once to collect rooms and count care units, and offers tests on
 * single rooms that build on one another. The in-unit test needs a SetupStats made from the same
 * live records, the others only the room or its statuses.
 */
#include "tevra/presentation/features/admin/sotra/onboarding/setup_stats.h"

#include <algorithm>
#include <string>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"

namespace tevra::admin::sotra {

SetupStats SetupStats::from(const ulvi::ObservableOrganization& organization) {
  SetupStats out;
  const auto roomsets = organization.adminRoomsets();
  if (!roomsets) return out;
  for (const auto& roomset : *roomsets) {
    if (!roomset) continue;
    // With "_stock" holding 2 rooms, "A" holding 3 and an unlabelled roomset without a room list,
    // the result is 2 care units, 5 rooms in all and 3 unit rooms.
    const bool unit = !roomset->label().value_or("").starts_with("_");
    if (unit) ++out.careUnitCount;
    const auto rooms = roomset->rooms();
    if (!rooms) continue;
    for (const auto& room : *rooms) {
      if (!room) continue;
      out.allRooms.push_back(room);
      if (unit) out.unitRooms.push_back(room);
    }
  }
  return out;
}

bool isLabelled(const ulvi::ObservableRoom& room) {
  const std::string label = room.label().value_or("");
  // Without a host name, any label that is not empty counts.
  return !label.empty() && label != room.hostname().value_or("");
}

bool isOriented(const ulvi::ObservableRoom& room) {
  return room.lastOrientedDate().has_value() || room.lastCalibratedDate().has_value();
}

bool isProductionValidated(const ulvi::ObservableRoom& room) {
  // Stricter than isOriented, which accepts either date: here an orientation date alone does not
  // pass.
  return room.isOnline().value_or(0) == 1 && isLabelled(room) && isOriented(room) &&
         room.lastCalibratedDate().has_value();
}

bool isLabelledInUnit(const ulvi::ObservableRoom& room, const SetupStats& stats) {
  if (!isLabelled(room) || room.label().value_or("").starts_with("_")) return false;
  // Compares addresses, not contents, so a copy of a room is not found.
  return std::any_of(stats.unitRooms.begin(), stats.unitRooms.end(),
                     [&](const auto& unitRoom) { return unitRoom.get() == &room; });
}

bool isConfigured(const ulvi::ObservableRoom& room, const std::vector<ulvi::CustomizationStatus>& statuses) {
  const auto oid = room.roomOid();
  if (!oid) return false;
  return std::any_of(statuses.begin(), statuses.end(),
                     [&](const ulvi::CustomizationStatus& s) { return s.lastFreshDoneForRoom(*oid).has_value(); });
}

}  // namespace tevra::admin::sotra
