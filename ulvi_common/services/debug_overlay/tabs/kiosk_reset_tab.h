#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi::debug_overlay {

struct DebugOverlaySources;

// KioskResetTab: the kiosk status, the warning panel with "Remettre en Stock" and the result panel, over its own
// KioskResetTabStore.
std::unique_ptr<Gtk::Widget> makeKioskResetTab(const DebugOverlaySources& sources);

}  // namespace ulvi::debug_overlay
