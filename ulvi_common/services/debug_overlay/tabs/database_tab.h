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

// DatabaseTab: the local caches' statistics cards, the clean-up and clear actions and the copyable results
// over its own DatabaseTabStore, refreshed once when built. Messages go to `host`'s snack bar (none: dropped).
std::unique_ptr<Gtk::Widget> makeDatabaseTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
