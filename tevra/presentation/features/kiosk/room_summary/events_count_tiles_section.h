#pragma once

// The events count tiles: two to a line below 1000 wide (a progress indicator in place of each number while
// loading), one row from 1000 on (numbers always). Tapping them does nothing.

#include <cstddef>
#include <string_view>
#include <vector>

#include "tevra/presentation/features/kiosk/room_summary/store/events_count_tiles.h"

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::summary {

// A managed widget named "eventsCountTiles"; each tile is named "eventSummaryCard".
Gtk::Widget* makeEventsCountTilesSection(const std::vector<EventTile>& tiles, bool isLoading, double width);
// One tile: the title above, the icon in a light square and the number (or a progress indicator) below.
Gtk::Widget* makeEventSummaryCard(std::string_view iconAsset, std::string_view title, std::size_t count,
                                  bool isLoading);

}  // namespace tevra::kiosk::summary
