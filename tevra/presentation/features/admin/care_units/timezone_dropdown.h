#pragma once

// TimezoneDropdown: a searchable list of zone names under a search field, opened by the field's arrow or by
// the field taking the focus. The selected zone comes first, the machine's zone second (marked with a pin and
// "tevra.system_timezone"); the search keeps the names that contain its text. A pick goes to `onChanged`,
// puts the name into the field and closes the list; the owner passes the new selection back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tevra::admin::care_units {

struct TimezoneDropdownOptions {
  std::string selected;
  std::vector<std::string> offered;
  std::function<void(const std::string&)> onChanged;
  std::string label;  // translated
  // The machine's zone; empty: read from the platform (systemTimeZone()).
  std::string system;
};

// A managed control named `key`: "<key>Search" (the field), "<key>Toggle" (the arrow), "<key>List" and its
// rows "<key>Zone:<name>", "<key>Empty" ("tevra.no_timezones_found").
Gtk::Widget* timezoneDropdown(std::string_view key, TimezoneDropdownOptions options);
void setTimezoneDropdownSelected(Gtk::Widget& dropdown, const std::string& selected);
bool isTimezoneListOpen(const Gtk::Widget& dropdown);
// The names the open list shows, in order (tests and the gallery).
std::vector<std::string> shownTimezones(const Gtk::Widget& dropdown);

}  // namespace tevra::admin::care_units
