#pragma once

// SotraSerialField: the one-line serial number field of the stock dialogs, labelled "sotra.serial_label";
// Enter ends the typing ("done"); every change calls `onChanged` with the whole text.
#include <functional>
#include <string>
#include <string_view>

namespace Gtk {
class Entry;
class Widget;
}  // namespace Gtk

namespace ulvi::sotra {

struct SotraSerialField {
  Gtk::Widget* widget = nullptr;  // managed: the label above the entry
  Gtk::Entry* entry = nullptr;
};

SotraSerialField sotraSerialField(std::string_view key, const std::string& text, bool enabled,
                                  std::function<void(const std::string&)> onChanged);

}  // namespace ulvi::sotra
