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

// LoggingTab: the log-category switches beside the live log viewer (a tree view over the entries, drawing only
// the rows in view). It follows the logger's stream while it lives. Notices go to `host`'s snack bar.
std::unique_ptr<Gtk::Widget> makeLoggingTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
