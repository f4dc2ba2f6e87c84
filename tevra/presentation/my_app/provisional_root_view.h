#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::my_app {

// The application's root until the start-up sequence takes over: the program's name and version.
std::unique_ptr<Gtk::Widget> makeProvisionalRootView();

}  // namespace tevra::presentation::my_app
