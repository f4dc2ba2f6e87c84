#pragma once

// EditCareUnitDialog: the side panel in which an administrator edits one care unit over the process's
// EditCareUnitStore (initialised when the panel is made, reset when it goes): the name (click to edit) and
// time zone, the follow-up and bed-exit features, each saved at once and confirmed or refused by a popup,
// the rooms section, and the deletion of a unit without rooms. The delete action
// closes the panel first, then runs the opener's callback.

#include <functional>
#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
class PopupStore;
struct RequestFailure;
}  // namespace ulvi

namespace tevra::admin::care_units {

class EditCareUnitStore;

struct EditCareUnitDialogOptions {
  std::shared_ptr<EditCareUnitStore> store;
  std::shared_ptr<ulvi::PopupStore> popups;  // the panel's own banner
  std::shared_ptr<ulvi::ObservableRoomset> roomset;
  std::function<void()> onDelete;
  // The window's width when the panel opens (not the panel's); the panel then follows the window's width class.
  double screenWidth = 1280;
  // Tracked read of the fleet store's current organization; none: no organization.
  std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization;
  // Opens a room's details; none: the room details panel with its administration sections.
  std::function<void(std::shared_ptr<ulvi::ObservableRoom>)> openRoom;
  // A failed name, zone, switch or order save, with why; none: in the panel's banner (else the error display's).
  std::function<void(const ulvi::RequestFailure&)> showFailure;
};

// Keys: "editCareUnitDialog", "EditCareUnitDialogHeader", "care_unit_edit_dialog_title",
// "care_unit_edit_dialog_close_button" (the back arrow below 1000), "care_unit_edit_dialog_dismiss_button"
// (the close button from 1000), "care_unit_edit_dialog_delete_button", "care_unit_edit_dialog_name_field",
// "care_unit_edit_dialog_timezone", "care_unit_edit_dialog_features" with "care_unit_edit_close_follow_up",
// "care_unit_edit_always_available", "care_unit_edit_bed_exit" (each with its "…Switch"),
// "care_unit_edit_dialog_rooms", "care_unit_edit_dialog_spinner".
std::unique_ptr<Gtk::Widget> makeEditCareUnitDialog(ui::DialogHandle handle, EditCareUnitDialogOptions options);

// The panel at the right edge of `host` (barrier "CareUnitEdit") over the service locator's store and fleet
// store; ends when it closed.
base::async::Task<void> showEditCareUnitDialog(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoomset> roomset,
                                               std::function<void()> onDelete);

}  // namespace tevra::admin::care_units
