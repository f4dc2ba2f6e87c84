#include "ulvi_common/presentation/ui/global_tap_handler.h"

#include <gtkmm/eventbox.h>

#include "ulvi_common/core/extensions/overlay_manager.h"
#include "ulvi_common/presentation/ui/named.h"

namespace ui {

Gtk::Widget* globalTapHandler(Gtk::Widget& app) {
  auto* box = named<Gtk::EventBox>("globalTapHandler");
  box->set_visible_window(false);
  box->set_above_child(false);  // the views inside see every press first
  box->add_events(Gdk::BUTTON_PRESS_MASK);
  // A press reaches the box only when no view inside took it. The slot captures nothing of a view.
  box->signal_button_press_event().connect([](GdkEventButton*) {
    ulvi::OverlayManager::instance().closeAllOverlays();
    return false;
  });
  box->add(app);
  return box;
}

}  // namespace ui
