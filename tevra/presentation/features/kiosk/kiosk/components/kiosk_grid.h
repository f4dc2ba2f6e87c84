#pragma once

// The kiosk page's body: one titled grid of sensor cards per care unit, all sharing the layout chosen from
// the room count and the space the page gives. A change of one room redraws only its card; the cards are
// made again only when the groups or their rooms change, or when the tiles change between big and small.
// In a scrolled page only the cards on screen or near it are built; a screen reader still finds every room
// (an accessible object per room, named after it, in its cell). A change of column count moves the cards
// without rebuilding them.

#include <functional>
#include <memory>
#include <vector>

#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace Gtk {
class Widget;
}

namespace tevra::kiosk {

struct KioskGridOptions {
  // The groups in display order (FleetStore::roomsGroupedByRoomset), read inside a reaction.
  std::function<std::vector<ulvi::RoomGroupData>()> groups{};
  std::function<void(const RoomPtr&)> onFollowUp{};
  std::function<void(const RoomPtr&)> onRoomTap{};
  std::function<SensorCardContext(const ulvi::ObservableRoom&)> context{};
  SensorCardActions actions{};
  std::function<std::int64_t()> nowMicros{};
  // The page body's height, for the rows that fit (none: the grid's own allocated height).
  std::function<double()> bodyHeight{};
};

std::unique_ptr<Gtk::Widget> makeKioskGrid(KioskGridOptions options);

// The grid's current column count and the card of a room (for tests and the benchmark): a card asked for is
// built, wherever it is, and stays built.
int kioskGridColumns(Gtk::Widget& grid);
Gtk::Widget* kioskGridCard(Gtk::Widget& grid, const ulvi::ObservableRoom& room);

}  // namespace tevra::kiosk
