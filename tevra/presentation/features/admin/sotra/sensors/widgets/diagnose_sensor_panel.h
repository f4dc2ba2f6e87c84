#pragma once

// The Bluetooth diagnostic dialog: runs the eight network checks on the room's sensor over its Bluetooth
// link, shows the link and the checks as they stream in, and sends the result to support as a ticket, which
// it then opens. A task dialog that a tap outside does not close; closing cancels the run.
// Keys: "diagnoseSensorPanel", "diagnoseIdle", "diagnoseOutcome", "diagnoseClose", "diagnoseSend",
// "diagnoseStart".

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class DiagnoseSensorStore;

struct DiagnoseSensorPanel {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                      std::shared_ptr<DiagnoseSensorStore> store);
};

}  // namespace tevra::admin::sotra
