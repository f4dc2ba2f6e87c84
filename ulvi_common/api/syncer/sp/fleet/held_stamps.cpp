/*
 * Notes the change stamp of each record that one source holds as a request goes out, and logs a
 * record whose write was held back. The comparison of the stamps sits in the header's templates.
 */
#include "ulvi_common/api/syncer/sp/fleet/held_stamps.h"

#include <exception>

#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {

HeldStamps HeldStamps::take(FleetStore& fleet, const std::string& key) {
  HeldStamps out;
  out.key_ = key;
  try {
    for (const auto& organization : fleet.organizationList().peek()) {
      if (!organization) continue;
      out.note(organization->SourceDTO_Organization(), organization);
      out.note(organization->SourceDTO_ErpData(), organization);
      for (const auto& roomset : organization->dtoRoomsets().peek())
        if (roomset) out.note(roomset->SourceDTO_Roomset(), roomset);
      for (const auto& room : organization->allRooms().peek())
        if (room) out.note(room->SourceDTO_Rooms(), room);
    }
  } catch (const std::exception& e) {
    // A failure part way keeps the stamps noted so far. A record left without one counts as
    // changed if the source holds an entry in it, so the merge leaves it alone until a later poll.
    Logger::instance().syncerError("Error taking the fleet records of " + key, e);
  }
  return out;
}

void HeldStamps::logWaiting(const std::string& key, std::string_view kind, const std::string& id) {
  Logger::instance().syncer("sp " + key + ": " + std::string(kind) + " " + id +
                            " changed while the poll was out; its record waits for the next poll");
}

}  // namespace ulvi::syncer
