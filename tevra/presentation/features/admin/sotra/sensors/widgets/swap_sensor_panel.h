#pragma once

// SwapSensorPanel: the modal dialog in which an installer replaces an installed sensor by one waiting in a
// stock-like care unit. A tap beside it does nothing. Answers true after a swap (with the snack bar
// "sotra.sensors.swap.saved"), false on cancel. The maker's administrators can add stock from it when none is
// left (the add-from-stock dialog).

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class SwapSensorPanelStore;

struct SwapSensorPanel {
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
  static base::async::Task<bool> show(ui::OverlayHost& host, std::shared_ptr<SwapSensorPanelStore> store);
};

}  // namespace tevra::admin::sotra
