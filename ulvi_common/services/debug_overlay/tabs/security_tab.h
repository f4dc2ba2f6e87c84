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

// SecurityTab: current user, login history and token store (role 5), local users, kiosk mode and the clearing
// controls over its own SecurityTabStore; notices and the delete confirmation go through `host`.
std::unique_ptr<Gtk::Widget> makeSecurityTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
