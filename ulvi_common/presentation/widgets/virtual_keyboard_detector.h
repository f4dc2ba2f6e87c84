#pragma once

// Stacks the on-screen keyboard over its child while the keyboard is shown. A tap that nothing below
// handles starts the 2 s hide timer.
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class VirtualKeyboardService;

std::unique_ptr<Gtk::Widget> makeVirtualKeyboardDetector(std::unique_ptr<Gtk::Widget> child);
std::unique_ptr<Gtk::Widget> makeVirtualKeyboardDetector(std::unique_ptr<Gtk::Widget> child,
                                                         VirtualKeyboardService& service);

}  // namespace ulvi
