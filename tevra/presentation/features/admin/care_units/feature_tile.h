#pragma once

// FeatureTile: one line of a care unit's features: the title, an optional faded hint under it, and at the
// end an on/off switch showing `value`. Without a callback the switch changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Gtk {
class Widget;
}
namespace ui {
class CustomSwitcher;
}

namespace tevra::admin::care_units {

// Texts come translated. The switch is `<key>Switch`.
Gtk::Widget* featureTile(std::string_view key, const std::string& title, const std::optional<std::string>& hint,
                         bool value, std::function<void(bool)> onChanged);
// The same, handing back its switch, for an owner that shows values set back from elsewhere.
Gtk::Widget* featureTile(std::string_view key, const std::string& title, const std::optional<std::string>& hint,
                         bool value, std::function<void(bool)> onChanged, ui::CustomSwitcher** switcher);

}  // namespace tevra::admin::care_units
