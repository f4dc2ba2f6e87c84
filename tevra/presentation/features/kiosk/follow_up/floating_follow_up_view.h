#pragma once

// The content of a floating window of multiple follow-up: the watched room's preview area, without header
// or buttons (the window carries the title and the close control).
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk::follow_up {

class MultiFollowUpStore;

// FloatingFollowUpView, named "floatingFollowUp_" + the room's oid.
std::unique_ptr<Gtk::Widget> makeFloatingFollowUpView(std::shared_ptr<ulvi::ObservableRoom> room,
                                                      MultiFollowUpStore& store);

// The shell's content of the floating window `identifier`: the view of the watched room of that oid, none
// when the oid is not watched (the window then closes).
using FloatingFollowUpContent =
    std::function<std::unique_ptr<Gtk::Widget>(const std::string& identifier, const std::string& label)>;
FloatingFollowUpContent floatingFollowUpContent(MultiFollowUpStore& store);

}  // namespace tevra::kiosk::follow_up
