#pragma once

// The sensor edit panel's network connections: a dialog (at most 720 x 720) with a header (network icon,
// title, close button "nmConnectionsClose") and, scrollable below it, the NetworkManager connections block on
// the sensor's trimmed serial through the Pivar relay. A sensor without a usable serial gets the red snack bar
// "sotra.sensors.edit.action.pivar_shell.no_serial" and nothing opens.
#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

struct NmConnectionsDialog {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
};

}  // namespace tevra::admin::sotra
