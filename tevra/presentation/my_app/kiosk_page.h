#pragma once

// The "/kiosk" page: the live grid of the care units' sensor cards in the page frame.
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::presentation::my_app {

// Over the locator's FleetStore and the take-in-charge and snooze use cases.
std::unique_ptr<Gtk::Widget> makeKioskPage();

// The room details of a room from the kiosk page, after `checkRights` (none: allowed), of the room of that oid
// `currentRoom` shows then (waited for while it shows none; no `currentRoom`: the room given): while the dialog
// is open the alert list shows the room's last 30 days; the filters from before come back when it closes.
base::async::Task<void> openKioskRoomDetails(
    ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
    std::function<base::async::Task<bool>()> checkRights,
    std::function<std::shared_ptr<ulvi::ObservableRoom>(const std::string&)> currentRoom = {});

}  // namespace tevra::presentation::my_app
