#pragma once

// What the shell itself hands to the rest of the program: its panel, which the session hides at each login,
// and the application's end of the plug-ins' channels.

#include <memory>

namespace engine {
class BinaryMessenger;
}
namespace ui {
class PanelController;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::my_app {

// The locator's panel (registered now when none is), also under the session's panel interface.
std::shared_ptr<ui::PanelController> registerShellPanel(ulvi::di::ServiceLocator& locator);

// Every plug-in client the program talks through: the window, tray, links, volume, alert sound and Bluetooth.
// `messenger` must outlive the process's use of them.
void useHostMessenger(engine::BinaryMessenger& messenger);

}  // namespace tevra::presentation::my_app
