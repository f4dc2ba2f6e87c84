/*
 * Answers look-ups from a per-organization map that is checked before it is trusted. find compares
 * the listed pointers with the present rooms, has make refill the entry when they differ, then
 * tests the hit against the record the room holds now. If that gives nothing it walks the list,
 * and a room found there causes another refill.
 */
#include "ulvi_common/api/syncer/sse/updates/room_oid_index.h"

#include <algorithm>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace ulvi::sse {

const std::string* RoomOidIndex::recordOid(const ObservableRoom& room) const {
  const auto* record = holding<ulvicore::Room>(room.SourceDTO_Rooms().get(sourceKey_));
  return record && record->oid ? &*record->oid : nullptr;
}

// The erase must spare the entry being filled: a new one has an empty weak pointer, which counts
// as expired, and the caller still holds a reference to it.
void RoomOidIndex::make(Entry& entry, const std::shared_ptr<ObservableOrganization>& organization) {
  // Organizations that went take their entries with them.
  std::erase_if(entries_, [&](const auto& e) { return &e.second != &entry && e.second.organization.expired(); });
  entry.organization = organization;
  entry.listed.clear();
  entry.byOid.clear();
  for (const auto& room : organization->allRooms().peek()) {
    // Null rooms are listed too, so that positions keep matching allRooms() in find's comparison.
    entry.listed.push_back(room.get());
    if (!room) continue;
    if (const auto* oid = recordOid(*room)) entry.byOid.emplace(*oid, room);  // the first listed stays
  }
}

std::shared_ptr<ObservableRoom> RoomOidIndex::find(const std::shared_ptr<ObservableOrganization>& organization,
                                                   const std::string& oid) {
  if (!organization) return nullptr;
  const auto& rooms = organization->allRooms().peek();
  auto& entry = entries_[organization.get()];
  // The map key is a bare address, which a later organization may reuse after the first is freed,
  // so the weak pointer must also lock to this same object.
  const bool current = entry.organization.lock() == organization &&
                       std::equal(entry.listed.begin(), entry.listed.end(), rooms.begin(), rooms.end(),
                                  [](const ObservableRoom* listed, const std::shared_ptr<ObservableRoom>& room) {
                                    return listed == room.get();
                                  });
  if (!current) make(entry, organization);
  if (auto it = entry.byOid.find(oid); it != entry.byOid.end()) {
    if (auto room = it->second.lock()) {
      if (const auto* held = recordOid(*room); held && *held == oid) return room;
    }
  }
  for (const auto& room : rooms) {
    if (!room) continue;
    if (const auto* held = recordOid(*room); held && *held == oid) {
      make(entry, organization);
      return room;
    }
  }
  return nullptr;
}

}  // namespace ulvi::sse
