#pragma once

// SensorCustomizationStatusBlock: where the delivery of Wi-Fi configurations to one room's sensor stands —
// the configurations still waiting, newest first, and the one last applied, whose NetworkManager connection
// the installer can force up (after the force apply dialog) or delete through the room's core server. It
// follows the customization statuses in the store but never loads them. Empty (no space) without a room
// identifier or anything to show.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "tevra/presentation/features/admin/sotra/sensors/delivery/force_apply_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_action_store.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace tevra::admin::sotra {

struct StatusBlockOptions {
  // Default: the locator's CustomizationStore (tracked).
  std::function<std::vector<ulvi::CustomizationStatus>()> statuses;
  // Default: the locator's KarvoApiService clients over the room.
  std::optional<delivery::WifiActionStore::Services> actions;
  // Default: the Wi-Fi listing of the room's server.
  std::optional<delivery::ForceApplyStore::Services> forceApply;
  // Default: base::sys::Clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

std::unique_ptr<Gtk::Widget> makeSensorCustomizationStatusBlock(ulvi::di::ServiceLocator& locator,
                                                                ui::OverlayHost& host,
                                                                std::shared_ptr<ulvi::ObservableRoom> room,
                                                                StatusBlockOptions options = {});

}  // namespace tevra::admin::sotra
