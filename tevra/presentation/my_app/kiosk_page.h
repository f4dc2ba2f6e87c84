#pragma once

// The "/kiosk" page: the live grid of the care units' sensor cards in the page frame.
#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::presentation::my_app {

// Over the locator's FleetStore and the take-in-charge and snooze use cases.
std::unique_ptr<Gtk::Widget> makeKioskPage();

}  // namespace tevra::presentation::my_app
