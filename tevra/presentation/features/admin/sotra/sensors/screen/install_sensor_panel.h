#pragma once

// InstallSensorPanel: the modal four-step sensor installation wizard (stock, firewall, discover, configure)
// over InstallSensorStore; a tap beside it does not close it. Completes when it closes; a queued
// installation closes it with the snack bar "sotra.sensors.install.queued".

#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi::di {
class ServiceLocator;
}
namespace tevra::services::discovery {
class SensorDiscoveryService;
}

namespace tevra::admin::sotra::sensors {

class InstallSensorStore;

struct InstallSensorPanel {
  static base::async::Task<void> show(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator);
  // The content over `store`; `discovery` none shows the discover page's progress view for good.
  static std::unique_ptr<Gtk::Widget> build(ui::DialogHandle handle, ui::OverlayHost& host,
                                            std::shared_ptr<InstallSensorStore> store,
                                            std::shared_ptr<services::discovery::SensorDiscoveryService> discovery);
};

}  // namespace tevra::admin::sotra::sensors
