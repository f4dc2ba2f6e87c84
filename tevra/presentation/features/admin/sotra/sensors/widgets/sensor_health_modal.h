#pragma once

// The sensor health dialog: CPU, RAM and junction temperatures over a chosen window, read over Bluetooth
// when the sensor is in range, else from the core server. A modal task dialog that a tap outside does not
// close; it completes when closed and gives the Bluetooth client back.

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class SensorHealthStore;

struct SensorHealthModal {
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room);
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<SensorHealthStore> store);
};
}  // namespace tevra::admin::sotra
