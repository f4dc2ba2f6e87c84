#pragma once

// Drag tracking in screen coordinates. A drag gesture's offsets are relative to its widget, which moves
// (or grows) under the pointer while a window or panel is dragged: the offsets then lag behind the pointer.
// The pointer's root position does not.
#include <glibmm/refptr.h>

#include <utility>

namespace Gtk {
class GestureDrag;
}

namespace ulvi {

class RootDrag {
 public:
  // At drag-begin: remembers where the pointer is.
  void begin(const Glib::RefPtr<Gtk::GestureDrag>& gesture);
  // At drag-update: how far the pointer went since the previous call.
  std::pair<double, double> step(const Glib::RefPtr<Gtk::GestureDrag>& gesture);

 private:
  double x_ = 0;
  double y_ = 0;
};

}  // namespace ulvi
