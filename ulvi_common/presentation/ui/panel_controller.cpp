/*
 * Holds the panel and dialog state as observables and derives from them whether something blocks
 * the screen. Each change runs inside a named action, and the two computed flags follow from the
 * values, so nothing sets them directly. The dialog count relies on one popDialog for each
 * pushDialog.
 */
#include "ulvi_common/presentation/ui/panel_controller.h"

#include "base/rx/batch.h"

namespace ui {

PanelController::PanelController()
    : isDialogOpen_([this] { return openDialogCount_.get() > 0; }, "_PanelControllerBase.isDialogOpen"),
      hasBlockingOverlay_([this] { return isPanelVisible_.get() || isDialogOpen_.get(); },
                          "_PanelControllerBase.hasBlockingOverlay") {}

void PanelController::hidePanel() {
  base::rx::action("_PanelControllerBase.hidePanel", [this] {
    isPanelVisible_.set(false);
    panelContent_.set(nullptr);
  });
}

void PanelController::pushDialog() {
  base::rx::action("_PanelControllerBase.pushDialog", [this] { openDialogCount_.set(openDialogCount_.get() + 1); });
}

void PanelController::popDialog() {
  base::rx::action("_PanelControllerBase.popDialog", [this] {
    // An extra pop at 0 changes nothing. Two pushes and one pop leave 1, so isDialogOpen stays
    // true.
    if (openDialogCount_.get() > 0) openDialogCount_.set(openDialogCount_.get() - 1);
  });
}

std::string PanelController::toString() const {
  auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
  // Untracked, so printing the state inside a reaction does not make that reaction depend on it.
  return base::rx::untracked([&] {
    return "isPanelVisible: " + flag(isPanelVisible()) +
           "\npanelContent: " + (panelContent() ? std::string("set") : std::string("null")) +
           "\ncurrentPanel: " + currentPanel() + "\nopenDialogCount: " + std::to_string(openDialogCount()) +
           "\nisDialogOpen: " + flag(isDialogOpen()) + "\nhasBlockingOverlay: " + flag(hasBlockingOverlay());
  });
}

}  // namespace ui
