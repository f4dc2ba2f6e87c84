#pragma once

// OrientationAssistantPanel: aims a sensor with a remote party over a support-chat conversation of its own. The
// newest frame the other side posted, with its live direction hints around it, the plain messages beside it and
// a reply field. Modal (a tap outside does not close it); the conversation is closed, without waiting, when it
// goes.

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::calibration {

class OrientationAssistantStore;

struct OrientationAssistantPanel {
  // Over the locator's chat service; `store` for tests.
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                      std::shared_ptr<OrientationAssistantStore> store = nullptr);
};

}  // namespace tevra::calibration
