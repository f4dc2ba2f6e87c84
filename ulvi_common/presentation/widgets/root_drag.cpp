/*
 * Turns the pointer's successive root positions into movement steps: begin() stores the starting
 * point, and step() returns the difference and stores the new one.
 */
#include "ulvi_common/presentation/widgets/root_drag.h"

#include <gtkmm/gesturedrag.h>

namespace ulvi {
namespace {

bool rootPoint(const Glib::RefPtr<Gtk::GestureDrag>& gesture, double& x, double& y) {
  if (!gesture) return false;
  auto* g = GTK_GESTURE(gesture->gobj());
  const GdkEvent* event = gtk_gesture_get_last_event(g, gtk_gesture_get_last_updated_sequence(g));
  return event && gdk_event_get_root_coords(event, &x, &y);
}

}  // namespace

void RootDrag::begin(const Glib::RefPtr<Gtk::GestureDrag>& gesture) {
  if (!rootPoint(gesture, x_, y_)) x_ = y_ = 0;
}

std::pair<double, double> RootDrag::step(const Glib::RefPtr<Gtk::GestureDrag>& gesture) {
  double x = 0, y = 0;
  // Without a position the stored point stays, so the next step covers this distance too.
  if (!rootPoint(gesture, x, y)) return {0, 0};
  const std::pair<double, double> d{x - x_, y - y_};
  x_ = x;
  y_ = y;
  return d;
}

}  // namespace ulvi
