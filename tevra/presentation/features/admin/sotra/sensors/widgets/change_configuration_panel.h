#pragma once

// ChangeConfigurationPanel: the modal dialog in which an installer gives one sensor another Wi-Fi
// configuration of the organization, delivered by the server when the sensor is online, else pushed over
// Bluetooth when this machine sees it, else not at all (a guidance dialog tells how to reach it). A tap
// beside it does nothing. Answers true once published or pushed, false on cancel.

#include <memory>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::admin::sotra {

namespace delivery {
class ChangeConfigurationStore;
}

struct ChangeConfigurationPanel {
  static base::async::Task<bool> show(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host,
                                      std::shared_ptr<ulvi::ObservableRoom> room);
  // Over a store made by the caller (tests); `locator` serves the configuration form.
  static base::async::Task<bool> show(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host,
                                      std::shared_ptr<delivery::ChangeConfigurationStore> store);
};

}  // namespace tevra::admin::sotra
