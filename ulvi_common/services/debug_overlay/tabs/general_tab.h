#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi::debug_overlay {

struct DebugOverlaySources;

// GeneralTab: a scrolling column of the General, User, Kiosk Actions (kiosk machines), JWT and Login History
// sections over its own GeneralTabStore, started once.
std::unique_ptr<Gtk::Widget> makeGeneralTab(const DebugOverlaySources& sources);

}  // namespace ulvi::debug_overlay
