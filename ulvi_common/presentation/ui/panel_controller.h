#pragma once

#include <string>

#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/auth/interfaces/panel_controller_interface.h"

namespace Gtk {
class Widget;
}

namespace ui {

// Counts the dialogs open through the dialog manager and tells whether something blocks the screen.
// One lives for the whole process (the service locator holds it); overlay hosts are given it.
class PanelController final : public ulvi::PanelControllerInterface {
 public:
  PanelController();

  // Tracked reads.
  bool isPanelVisible() const { return isPanelVisible_.get(); }
  Gtk::Widget* panelContent() const { return panelContent_.get(); }  // not owned
  const std::string& currentPanel() const { return currentPanel_.get(); }
  int openDialogCount() const { return openDialogCount_.get(); }
  bool isDialogOpen() const { return isDialogOpen_.get(); }
  bool hasBlockingOverlay() const { return hasBlockingOverlay_.get(); }

  // Actions.
  void hidePanel() override;
  void pushDialog();
  void popDialog();  // never below 0

  // One "name: value" line per member.
  std::string toString() const;

 private:
  base::rx::Observable<bool> isPanelVisible_{false, "_PanelControllerBase.isPanelVisible"};
  base::rx::Observable<Gtk::Widget*> panelContent_{nullptr, "_PanelControllerBase.panelContent"};
  base::rx::Observable<std::string> currentPanel_{std::string(), "_PanelControllerBase.currentPanel"};
  base::rx::Observable<int> openDialogCount_{0, "_PanelControllerBase.openDialogCount"};
  base::rx::Computed<bool> isDialogOpen_;
  base::rx::Computed<bool> hasBlockingOverlay_;
};

}  // namespace ui
