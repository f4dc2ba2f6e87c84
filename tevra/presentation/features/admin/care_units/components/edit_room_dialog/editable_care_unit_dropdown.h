#pragma once

// EditableCareUnitDropdown: a room's care unit as a value that turns, on a click, into a single-choice list
// of care units with Move and Cancel. Move reports the picked label, only when it differs from the current
// one, and does not wait for the move. CareUnitSelectionDropdown is the list: it never offers the current
// label nor stock care units (label starting with "_").

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tevra::admin::care_units {

struct EditableCareUnitDropdownOptions {
  std::string currentLabel;         // empty when the room has no care unit
  std::vector<std::string> labels;  // offered, in this order
  std::function<void(std::string)> onChange{};
  std::string title;    // translated already
  bool narrow = false;  // under 600 wide: Move and Cancel on a row of their own
};

// Keys: "editableCareUnitDropdown", "editableCareUnitTitle", "editableCareUnitValue" (the clickable value),
// "editableCareUnitMove", "editableCareUnitCancel", and the list's "careUnitSelectionField",
// "careUnitSelectionList", "careUnitOption:<label>" (one per entry), "careUnitSelectionEmpty".
std::unique_ptr<Gtk::Widget> makeEditableCareUnitDropdown(EditableCareUnitDropdownOptions options);

// The entries the list offers: `labels` in order, without `current` and labels starting with "_".
std::vector<std::string> careUnitsToOffer(const std::vector<std::string>& labels, const std::string& current);

}  // namespace tevra::admin::care_units
