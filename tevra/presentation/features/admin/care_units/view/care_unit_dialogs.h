#pragma once

// The care units screen's dialogs: the add care unit panel (AddCareUnitsDialog) over the process's
// AddCareUnitStore, closed with true once the unit is created; and the deletion's confirmation
// (DeleteCareUnitDialog), which starts the deletion and closes at once with true, or false when cancelled.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
}
namespace ulvi {
class PopupStore;
}

namespace tevra::admin::care_units {

class AddCareUnitStore;

struct AddCareUnitDialogOptions {
  std::shared_ptr<AddCareUnitStore> store;
  std::shared_ptr<ulvi::PopupStore> popups;  // the dialog's own banner
  bool wide = false;                         // the screen is 1000 wide or more: a close button, no back arrow
};

std::unique_ptr<Gtk::Widget> makeAddCareUnitDialog(ui::DialogHandle handle, AddCareUnitDialogOptions options);

// `displayName` none: the question without a name.
std::unique_ptr<Gtk::Widget> makeDeleteCareUnitDialog(ui::DialogHandle handle, std::function<void()> onDelete,
                                                      std::optional<std::string> displayName);

}  // namespace tevra::admin::care_units
