#pragma once

// The side panel of one sensor: its label (the panel's only write), identity, network links, configuration
// state, quick Bluetooth commands, the tools and the history. Opened from the room details' settings button,
// the Sotra sensor screens and a configuration's deployment list.

#include <memory>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra {

class SensorLabelEditor;

std::unique_ptr<Gtk::Widget> makeSensorEditPanel(ui::DialogHandle handle, ui::OverlayHost& host,
                                                 std::shared_ptr<ulvi::ObservableRoom> room,
                                                 std::shared_ptr<SensorLabelEditor> editor = nullptr);

// Slides the panel in from the right; `barrier` is "SensorEdit", or "SensorEditFromDeployment" from the
// deployment list. Completes when it closes.
base::async::Task<void> openSensorEditPanel(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                            std::string barrier = "SensorEdit");

}  // namespace tevra::admin::sotra
