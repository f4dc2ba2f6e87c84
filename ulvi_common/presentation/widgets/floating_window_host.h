#pragma once

// Draws the open floating windows over its child, in stacking order, each with a title bar to drag, a close
// button and a resize grip.
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace ulvi {

class FloatingWindowService;
struct FloatingWindowState;

// The content of a window, or null when there is none any more (the window then closes).
using FloatingWindowBuilder = std::function<std::unique_ptr<Gtk::Widget>(const FloatingWindowState&)>;

std::unique_ptr<Gtk::Widget> makeFloatingWindowHost(std::unique_ptr<Gtk::Widget> child, FloatingWindowService& service,
                                                    std::function<void(const std::string&)> onClose,
                                                    FloatingWindowBuilder builder);

}  // namespace ulvi
