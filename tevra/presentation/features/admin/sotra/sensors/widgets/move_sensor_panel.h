#pragma once

// MoveSensorPanel: the modal dialog in which an installer moves a sensor (its room) to another care unit and
// relabels it in the same step; a care unit can be created from inside it. A tap beside it does nothing.
// Answers true after a move (with the snack bar "sotra.sensors.move.saved"), false on cancel.

#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class MoveSensorPanelStore;

struct MoveSensorPanel {
  // `install`: the sensor is being installed rather than moved (title and confirm read so).
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room, bool install);
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<MoveSensorPanelStore> store);
};

}  // namespace tevra::admin::sotra
