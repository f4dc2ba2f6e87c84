/*
 * Works out what the test dialog can offer from the channel's trigger kinds, care units and rooms,
 * and which entries start out selected. The two builders filter and order the lists; the two
 * initial-choice functions then take those lists and return an index into them, or nothing. No
 * function changes its input or keeps state between calls.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/test_tracking/notification_test_config.h"

#include <algorithm>
#include <set>
#include <utility>

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"

namespace tevra::admin::notifications {

// The table drives the loop, so its order decides the result and repeats in the input have no
// effect: {6, 0, 0} gives fall (code 5), then reorientation (code 3). A kind without a row adds
// nothing.
std::vector<AlertOption> _buildAlertOptions(const std::vector<int>& selectedEvents) {
  static const std::vector<std::pair<int, AlertOption>> table{
      {0, {"admin.notification.test_config.fall", 5}},
      {1, {"admin.notification.test_config.bed_exit", 4}},
      {2, {"admin.notification.test_config.long_term_exit", 7}},
      {3, {"admin.notification.test_config.no_bed_return", 11}},
      {4, {"admin.notification.test_config.sensor_up", 100}},
      {5, {"admin.notification.test_config.sensor_down", 101}},
      {6, {"admin.notification.test_config.reorientation", 3}},
  };
  std::vector<AlertOption> out;
  for (const auto& [event, option] : table)
    if (std::find(selectedEvents.begin(), selectedEvents.end(), event) != selectedEvents.end()) out.push_back(option);
  return out;
}

std::vector<RoomOption> _buildRoomOptions(const std::vector<std::string>& selectedCareUnits,
                                          const std::vector<std::string>& selectedRooms,
                                          const std::vector<std::shared_ptr<CareUnit>>& availableCareUnits) {
  auto contains = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  std::set<std::string> seen;
  std::vector<RoomOption> out;
  for (const auto& unit : availableCareUnits) {
    if (!unit) continue;
    const bool whole = contains(selectedCareUnits, unit->id);
    for (const auto& room : unit->rooms) {
      if (!room || (!whole && !contains(selectedRooms, room->id))) continue;
      // insert() reports false for an id already taken, so a room listed under two selected units
      // appears once, with the label met first.
      if (seen.insert(room->id).second) out.push_back({room->id, room->label});  // the first entry wins
    }
  }
  // Stable, so rooms that share a name keep the order of the care units.
  std::stable_sort(out.begin(), out.end(), [](const RoomOption& a, const RoomOption& b) { return a.name < b.name; });
  return out;
}

std::optional<std::size_t> initialAlertChoice(const std::vector<AlertOption>& options) {
  if (options.empty()) return std::nullopt;
  return 0;
}

std::optional<std::size_t> initialRoomChoice(const std::vector<RoomOption>& options) {
  // With several rooms nothing is preselected, so the choice is left to the user.
  if (options.size() != 1) return std::nullopt;
  return 0;
}

}  // namespace tevra::admin::notifications
