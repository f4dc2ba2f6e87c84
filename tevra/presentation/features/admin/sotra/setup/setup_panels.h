#pragma once

// The setup screen's slide-in panels: the connectivity strategy picker ("ConnectivityStrategyPicker"), the Wi-Fi
// configurations panel around the network configurations card ("SetupWifiConfigurations") and the sensors list
// of one checklist row ("SetupSensorsList").

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ui {
class DialogHandle;
class OverlayHost;
}  // namespace ui
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::setup {

// Window width from which the strategy cards stand side by side.
inline constexpr int kStrategyCardsSideBySide = 900;

// Keys: "strategyPicker", "strategyPickerClose", "strategyCards", "strategyCard:wifi|ethernet|advanced" (marked
// with the style class "chosen"). A card hands its strategy to `choose` and closes the panel at once.
// `windowWidth` is read at build and whenever the host is resized.
std::unique_ptr<Gtk::Widget> makeConnectivityStrategyPicker(ui::DialogHandle handle, ui::OverlayHost& host,
                                                            std::optional<ConnectivityStrategy> current,
                                                            std::function<void(ConnectivityStrategy)> choose);
base::async::Task<void> showConnectivityStrategyPicker(ui::OverlayHost& host,
                                                       std::optional<ConnectivityStrategy> current,
                                                       std::function<void(ConnectivityStrategy)> choose);

// Keys: "setupWifiPanel", "setupWifiPanelClose"; the card's own.
base::async::Task<void> showSetupWifiConfigurationsPanel(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator,
                                                         base::async::Scheduler* scheduler = nullptr);

struct SetupSensorsListOptions {
  std::string title;  // translated
  std::string hint;   // translated
  // Called on every build; reads the live stores, so the panel follows them.
  std::function<std::vector<SetupSensorEntry>()> entries;
  bool installOnTap = false;
};
// Keys: "setupSensorsPanel", "setupSensorsClose", "setupSensorsCount", "setupSensorsEmpty",
// "setupSensorsTodo", "setupSensorsDone", "setupSensorRow" (accessible name: the title), "setupSensorDot"
// (style class "online" or "offline").
std::unique_ptr<Gtk::Widget> makeSetupSensorsListPanel(ui::DialogHandle handle, ui::OverlayHost& host,
                                                       SetupSensorsListOptions options);
base::async::Task<void> showSetupSensorsListPanel(ui::OverlayHost& host, SetupSensorsListOptions options);

}  // namespace tevra::admin::sotra::setup
