#pragma once

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace ui {

// GlobalTapHandler: wraps the application view (managed, taken over) so that a press that no view inside
// handles as its own (a button, a field, a row) closes every open pop-over through
// OverlayManager::closeAllOverlays. The press still reaches the views below. Named "globalTapHandler".
Gtk::Widget* globalTapHandler(Gtk::Widget& app);

}  // namespace ui
