#pragma once

// RoomsSection: the rooms of the care unit being edited, in the store's local order. From 600 wide: a tool
// bar (discard and save while the order is changed, sort always), column titles and a reorderable list of
// rows: drag a row, or Alt+Up / Alt+Down on the focused row. Below 600: one card per room, no reordering.
// Fall detection switches directly on the room record; the other switches and the edit actions open the
// room's details. The long-term-missing and no-bed-return entries are left out in open API organizations.

#include <functional>
#include <memory>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableRoom;
class PopupStore;
struct RequestFailure;
}  // namespace ulvi

namespace tevra::admin::care_units {

class EditCareUnitStore;

struct RoomsSectionOptions {
  std::shared_ptr<EditCareUnitStore> store;
  // The dialog's banner: failed card switches go there.
  std::shared_ptr<ulvi::PopupStore> popups;
  double screenWidth = 1280;
  // Tracked read; none: a core-server organization.
  std::function<bool()> isOpenApiOrganization;
  std::function<void(std::shared_ptr<ulvi::ObservableRoom>)> openRoom;
  // After the order was saved.
  std::function<void()> onSaved;
  // After a failed order save, with why; none: the error display's message of it.
  std::function<void(const ulvi::RequestFailure&)> onSaveFailed;
};

// Keys: "roomsSectionToolbar", "roomsDiscardButton", "roomsSaveButton", "roomsSortButton",
// "roomsColumnTitles", "roomsList" with rows "room_row_<oid>", "roomsCards" with cards "room_card_<oid>",
// "EmptyRoomsBody"; in a row or card "roomFallSwitch", "roomBedExitSwitch", "roomLtmSwitch", "roomNbrSwitch",
// "roomEditButton", "roomSerial", "roomName".
std::unique_ptr<Gtk::Widget> makeRoomsSection(RoomsSectionOptions options);

// The schedule summary (a managed box, empty when off or without windows): one every-day window as its time
// range, else a clock whose tooltip holds the full description ("roomScheduleLabel" / "roomScheduleIcon").
Gtk::Widget* scheduleIndicator(const std::vector<ulvi::TimescheduleItem>& items, bool enabled, bool compact);

}  // namespace tevra::admin::care_units
