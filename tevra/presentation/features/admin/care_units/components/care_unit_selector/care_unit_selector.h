#pragma once

// CareUnitSelector: several care units chosen by label. The chosen ones stand as chips in the field (a chip's
// close mark removes every entry of that label); a tap on the field opens, under it, the list of the offered
// labels not chosen yet, and a pick appends one. The list stays open until the field is tapped again, an
// entry is picked or the selector goes. The selector never changes its lists itself: every change goes to
// `onChanged` as a new list, and the owner passes the new values back (setCareUnitSelectorValues).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tevra::admin::care_units {

struct CareUnitSelectorOptions {
  std::vector<std::string> chosen;
  std::vector<std::string> offered;
  std::function<void(std::vector<std::string>)> onChanged;
};

// A managed selector named `key`. Inside: "<key>Field" (the tap target), "<key>Chip:<n>" and
// "<key>ChipRemove:<n>" (the n-th chosen label), "<key>List" (the popover), "<key>Option:<label>" and
// "<key>Empty" ("tevra.all_care_units_added").
Gtk::Widget* careUnitSelector(std::string_view key, CareUnitSelectorOptions options);
void setCareUnitSelectorValues(Gtk::Widget& selector, std::vector<std::string> chosen,
                               std::vector<std::string> offered);
bool isCareUnitListOpen(const Gtk::Widget& selector);
// Tests and the gallery: the open list's content, null while closed.
Gtk::Widget* careUnitListContent(const Gtk::Widget& selector);

// The offered labels, in order, that are not chosen.
std::vector<std::string> careUnitsAvailableToAdd(const std::vector<std::string>& offered,
                                                 const std::vector<std::string>& chosen);

}  // namespace tevra::admin::care_units
