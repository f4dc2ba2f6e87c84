#pragma once

// Small pieces the session's views share.
#include <string_view>

namespace Gtk {
class Widget;
}

namespace ulvi {

// The maker's logo (managed, named `key`): the dark one on light pages, the white one on the splash. Its
// size follows the login body's rule: 45 % of the window width below 600, 20 % up to 1000, natural beyond.
Gtk::Widget* brandLogo(std::string_view key, bool white);

}  // namespace ulvi
