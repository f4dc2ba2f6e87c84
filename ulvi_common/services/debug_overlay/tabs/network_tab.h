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

// NetworkTab: the HTTP recorder's global figures, the requests grouped by endpoint, path and status code in
// expandable rows, and the three resets. Notices go to `host`'s snack bar.
std::unique_ptr<Gtk::Widget> makeNetworkTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
