#pragma once

// The Bluetooth shell dialog: the command terminal and the NetworkManager connections page of a sensor on
// its Bluetooth command link instead of the relay. Both pages are built once, over one transport on one
// pooled client taken when the dialog is first built and given back exactly once when it closes.
// Keys: "btShellModal", "btShellClose", "btShellTab.shell", "btShellTab.network", "btShellPages".

#include <memory>
#include <string>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}
namespace ulvi::shell_widgets {
class BashTemplateRepository;
}
namespace tevra::services::bluetooth {
class BtClientStore;
}

namespace tevra::admin::sotra {

struct BluetoothShellModal {
  // `clients` none: the locator's pool; `templates` none: the terminal's default.
  static base::async::Task<void> show(ui::OverlayHost& host, std::string btAddress,
                                      std::shared_ptr<ulvi::ObservableRoom> room,
                                      std::shared_ptr<services::bluetooth::BtClientStore> clients = nullptr,
                                      std::shared_ptr<ulvi::shell_widgets::BashTemplateRepository> templates = nullptr);
};

}  // namespace tevra::admin::sotra
