#pragma once

// Small text helpers of the home screens.
#include <string>
#include <utility>
#include <vector>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace tevra::home {

// `text` with each "{name}" replaced by its value.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values);
// A snack bar showing `text` (already translated and filled; `key` is its translation key): green for 3 s on
// success, red for 5 s otherwise.
void showTextSnackBar(ui::OverlayHost& host, const std::string& key, const std::string& text, bool success);
// The maker's logo, 120 wide; `light` for a dark page.
Gtk::Widget* logo(bool light = false);

}  // namespace tevra::home
