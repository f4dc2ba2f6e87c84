/*
 * Starts from a fixed list of tiles at zero and adds one to the matching tile for each alert.
 */
#include "tevra/presentation/features/kiosk/room_summary/store/events_count_tiles.h"

#include "ulvi_common/core/models/observables/observable_alert.h"

namespace tevra::kiosk::summary {

std::vector<EventTile> countEventTiles(const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts,
                                       bool servedByCoreServer) {
  // This order is the order on screen. Keys and paths are literals, so the tiles' string views
  // stay valid after the return.
  std::vector<EventTile> tiles{
      {ulvi::AlertType::fall, "common.detection_fall", "assets/icons/v2/fall-alert-icon.svg"},
      {ulvi::AlertType::bedExit, "common.detection_be", "assets/icons/v2/icon-bed-exit.svg"},
  };
  if (servedByCoreServer) {
    tiles.push_back(
        {ulvi::AlertType::longTermMissing, "common.long_term_missing", "assets/icons/v2/long-term-missing.svg"});
    tiles.push_back({ulvi::AlertType::noBedReturn, "common.no_bed_return", "assets/icons/v2/icon-no-bed-return.svg"});
  }
  for (const auto& alert : alerts) {
    // An empty pointer is passed over before its type is read.
    if (!alert) continue;
    const auto type = alert->type().value();
    for (auto& tile : tiles)
      if (tile.type.value() == type) ++tile.count;
  }
  return tiles;
}

}  // namespace tevra::kiosk::summary
