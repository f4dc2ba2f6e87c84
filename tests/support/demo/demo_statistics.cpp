#include "tests/support/demo/demo_statistics.h"

#include <algorithm>
#include <vector>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

namespace {

// The first room of a care unit, by its position.
const DemoRoom* firstRoomOf(const DemoState& state, const DemoRoomset& unit) {
  const DemoRoom* first = nullptr;
  for (const auto& [oid, room] : state.rooms)
    if (room.roomsetOid == unit.oid && (!first || room.position < first->position)) first = &room;
  return first;
}

}  // namespace

std::string demoHostName(const DemoRoom& room) {
  return room.externalId.empty() ? "ext-" + room.serialNumber : room.externalId;
}

void addStatisticsShowcase(const DemoState& state, const std::string& organizationLabel, base::json::Json& figures,
                           const std::vector<std::string>& visible) {
  std::vector<const DemoRoomset*> units;
  for (const DemoRoomset* rs : state.roomsetsOf(organizationLabel))
    if (!rs->label.starts_with("_") &&
        (visible.empty() || std::find(visible.begin(), visible.end(), rs->oid) != visible.end()))
      units.push_back(rs);
  if (units.size() < 2 || !figures.contains("roomAlerts")) return;
  const DemoRoom* first = firstRoomOf(state, *units[0]);
  if (!first) return;
  auto& rooms = figures["roomAlerts"];
  // Both entries carry no alert: a real server's rows count the alerts of the range, and every alert of the
  // range is already counted in its room's row. Counts here would be alerts nobody can find in the events, and
  // the care units' totals, summed from these rows, would exceed the events list.
  // A sensor taken out of service in the second unit, whose room bore the first unit's first label; its fall
  // rate is the one it had when it was in service.
  rooms.push_back({{"roomOid", "room-retired-" + organizationLabel},
                   {"roomName", first->label},
                   {"roomsetOid", units[1]->oid},
                   {"roomsetLabel", units[1]->label},
                   {"estimatedFallsCount", 0},
                   {"fallRate", {{"days", 2}, {"hours", 0}, {"minutes", 0}, {"seconds", 0}}},
                   {"totalBEAlerts", 0},
                   {"totalLTMAlerts", 0},
                   {"totalNBRAlerts", 0}});
  // The first room again, by its host name alone.
  rooms.push_back({{"roomName", demoHostName(*first)},
                   {"roomsetOid", units[0]->oid},
                   {"roomsetLabel", units[0]->label},
                   {"estimatedFallsCount", 0},
                   {"totalBEAlerts", 0},
                   {"totalLTMAlerts", 0},
                   {"totalNBRAlerts", 0}});
}

}  // namespace tevra::demo
