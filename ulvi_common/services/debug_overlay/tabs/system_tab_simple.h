#pragma once

#include <memory>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi::debug_overlay {

struct DebugOverlaySources;

// SystemTabSimple: the Application, Platform and User cards and the Refresh / Copy Info actions over its own
// SystemTabStore, loaded once. The screen size is `host`'s (the window's content); notices go to its snack bar.
std::unique_ptr<Gtk::Widget> makeSystemTabSimple(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
