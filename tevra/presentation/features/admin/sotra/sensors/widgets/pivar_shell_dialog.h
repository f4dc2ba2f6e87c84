#pragma once

// The sensor edit panel's Pivar shell: a dialog (at most 980 x 720) with a header (terminal icon, title,
// close button "pivarShellClose") and, scrollable below it, the command terminal on the sensor's trimmed
// serial through the Pivar relay, for the hardware its host name names. A sensor without a usable serial
// gets the red snack bar "sotra.sensors.edit.action.pivar_shell.no_serial" and nothing opens.
#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

struct PivarShellDialog {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
};

}  // namespace tevra::admin::sotra
