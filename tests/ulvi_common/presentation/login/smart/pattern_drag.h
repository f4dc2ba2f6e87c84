#pragma once

// Drags over a widget made of real GDK events, dispatched through GTK as the display would.
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <vector>

#include "tests/support/drive.h"

namespace tevra::test {

struct Point {
  double x, y;
};

// A press at the first point, motion through the rest with the button held, then a release at the last one:
// real events, dispatched through GTK as the display would.
// GTK lays a widget shown again out on its next frame, not at once.
inline void waitForLayout(Gtk::Widget& widget) {
  pumpGlib([&] { return widget.get_mapped() && widget.get_allocated_width() > 1; });
}

inline void drag(Gtk::Widget& widget, const std::vector<Point>& points, bool release = true) {
  GdkWindow* window = widget.get_window()->gobj();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  auto send = [&](GdkEventType type, Point p) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(window));
      event->motion.x = p.x;
      event->motion.y = p.y;
      event->motion.state = GDK_BUTTON1_MASK;
      event->motion.time = GDK_CURRENT_TIME;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.button = 1;
      event->button.x = p.x;
      event->button.y = p.y;
      event->button.time = GDK_CURRENT_TIME;
    }
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  };
  send(GDK_BUTTON_PRESS, points.front());
  for (std::size_t i = 1; i < points.size(); ++i) send(GDK_MOTION_NOTIFY, points[i]);
  if (release) send(GDK_BUTTON_RELEASE, points.back());
}

}  // namespace tevra::test
