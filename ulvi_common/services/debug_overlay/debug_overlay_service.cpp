#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"

#include <gtkmm/widget.h>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/debug_overlay/modular_debug_overlay_widget.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

ModularDebugOverlayService& ModularDebugOverlayService::instance() {
  // Lives until the process ends (the layer's close callback refers to it).
  static auto* service = new ModularDebugOverlayService();
  return *service;
}

void ModularDebugOverlayService::showDebugOverlay(Gtk::Widget& context) {
  if (auto* host = ui::OverlayHost::of(context)) {
    showDebugOverlay(*host);
  } else {
    Logger::instance().debug("ModularDebugOverlayService: no overlay above this screen");
  }
}

void ModularDebugOverlayService::showDebugOverlay(ui::OverlayHost& host) {
  if (visible_) return;
  visible_ = true;
  const auto sources = makeSources_ ? makeSources_() : DebugOverlaySources::fromLocator(di::ServiceLocator::current());
  auto frame = makeModularDebugOverlayWidget(
      sources, [this] { hideDebugOverlay(); }, &host);
  // The host may go first (the window closes): the overlay is then hidden too. The host destroys a closed
  // layer on its next turn, by which time a new overlay may be open: only this opening's end counts.
  const auto opening = ++openings_;
  entry_ = host.addLayer(std::move(frame), [this, opening] {
    if (opening != openings_) return;
    visible_ = false;
    entry_ = {};
  });
}

void ModularDebugOverlayService::hideDebugOverlay() {
  if (!visible_) return;
  visible_ = false;
  auto entry = std::exchange(entry_, {});
  entry.close();
}

}  // namespace ulvi::debug_overlay
