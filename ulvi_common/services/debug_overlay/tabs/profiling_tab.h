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

// ProfilingTab: the running steps, the per-step summary with levels and the copyable report over its own
// ProfilingTabStore, refreshed once when built. Notices go to `host`'s snack bar.
std::unique_ptr<Gtk::Widget> makeProfilingTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
