#pragma once

#include <memory>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi::syncer {
class KarvoDataSyncer;
}

namespace ulvi::debug_overlay {

struct DebugOverlaySources;

// SyncersTab: the syncer registry's summary and one card per syncer, its labels bound to the syncer's cells (the
// one-second clock moves the time texts without rebuilding the card).
// One syncer's card (managed), its labels bound to the syncer for the card's life.
Gtk::Widget* makeSyncerCard(std::shared_ptr<syncer::KarvoDataSyncer> syncer);
std::unique_ptr<Gtk::Widget> makeSyncersTab(const DebugOverlaySources& sources, ui::OverlayHost* host);

}  // namespace ulvi::debug_overlay
