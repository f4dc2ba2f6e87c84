#pragma once

// ModularDebugOverlayService: the one debug overlay of the process, a full-window layer above everything the
// caller's window shows (its root OverlayHost). At most one is open: a second opening while it shows is
// ignored. Each opening builds a new frame and new tabs; closing discards them.

#include <functional>

#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"

namespace Gtk {
class Widget;
}

namespace ulvi::debug_overlay {

class ModularDebugOverlayService {
 public:
  static ModularDebugOverlayService& instance();

  // Opens the overlay on the root overlay `context` is inside (nothing when it is in none).
  void showDebugOverlay(Gtk::Widget& context);
  void showDebugOverlay(ui::OverlayHost& host);
  void hideDebugOverlay();
  bool isVisible() const { return visible_; }

  // What each opening hands the tabs; default: DebugOverlaySources::fromLocator of the current locator.
  void setSources(std::function<DebugOverlaySources()> make) { makeSources_ = std::move(make); }

 private:
  bool visible_ = false;
  unsigned long openings_ = 0;
  ui::LayerHandle entry_;
  std::function<DebugOverlaySources()> makeSources_;
};

}  // namespace ulvi::debug_overlay
