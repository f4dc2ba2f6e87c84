#pragma once

// The keyboard panel (title bar, key rows, resize handle). Only the detector makes one.
#include <functional>
#include <memory>

#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace Gtk {
class Widget;
}

namespace ulvi {

class VirtualKeyboardWidget {
 public:
  virtual ~VirtualKeyboardWidget() = default;
  virtual Gtk::Widget& widget() = 0;
  // Where the panel wants to be and how large, before the detector fits it into its area.
  virtual VirtualKeyboardService::Point position() const = 0;
  virtual VirtualKeyboardService::Size size() const = 0;
  // The service notified: pick the table again.
  virtual void refresh() = 0;
  // A drag is moving the panel: it goes where the pointer takes it.
  virtual bool moving() const = 0;
};

// `fit` brings a place into the detector's area (for a panel of the current size).
std::unique_ptr<VirtualKeyboardWidget> makeVirtualKeyboardWidget(
    VirtualKeyboardService& service, std::function<void()> onClose,
    std::function<VirtualKeyboardService::Point(VirtualKeyboardService::Point)> fit);

}  // namespace ulvi
