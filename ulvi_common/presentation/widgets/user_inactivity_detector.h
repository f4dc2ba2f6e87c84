#pragma once

// Wraps the whole application view and reports every pointer, touch, wheel and gesture input anywhere over it
// to the activity manager, also input that a widget inside handles (it listens in the capture phase and never
// stops an event). The window coming back to the foreground resets the idle time instead. Adds nothing visible.
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class UserActivityManagerInterface;

// `manager` must outlive the widget.
std::unique_ptr<Gtk::Widget> makeUserInactivityDetector(std::unique_ptr<Gtk::Widget> child,
                                                        UserActivityManagerInterface& manager);

}  // namespace ulvi
