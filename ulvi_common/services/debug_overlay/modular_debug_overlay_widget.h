#pragma once

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi::debug_overlay {

struct DebugOverlaySources;

// ModularDebugOverlayWidget: the full-window frame on a dimmed backdrop: the header with the title, the close
// button and one button per visible tab, the stacked tab bodies (each built once and kept while the frame
// lives) and the footer with the build information. `close` runs on the close button; `host` shows the tabs'
// notices.
std::unique_ptr<Gtk::Widget> makeModularDebugOverlayWidget(const DebugOverlaySources& sources,
                                                           std::function<void()> close, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
