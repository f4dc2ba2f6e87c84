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

// StoresTab: the fleet store's state, the current organization's roomsets and rooms as tables and as a data tree
// (DataTreeView), and the store actions with the translation report dialog on `host`.
std::unique_ptr<Gtk::Widget> makeStoresTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
