#pragma once

// The deployment list of one Wi-Fi configuration: one row per target room with its delivery status,
// sensor facts and the Retry and Deploy actions, each row's event history on demand. Embedded in the
// configuration form (with the form's scope, previewing its targets) and in the expanded tile of the card
// (`makeDeploymentPreview`). Keeps the statuses fresh with a silent reload every 10 s while it exists.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/network/model/network_rules.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::network {

struct DeploymentListOptions {
  std::string customizationId;
  // The form's scope and care unit, followed as they change; none: the card's preview (scope none).
  const base::rx::Observable<DeployScope>* scope = nullptr;
  const base::rx::Observable<std::optional<std::string>>* roomsetId = nullptr;
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
};

// Opens a room's sensor edit panel over `host` with the barrier "SensorEditFromDeployment". The panel's library
// sits above this one, so the application sets the opener when it composes the screens; unset, a row's tap
// opens nothing.
using SensorPanelOpener = std::function<void(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room)>;
void setSensorPanelOpener(SensorPanelOpener opener);

std::unique_ptr<Gtk::Widget> makeDeploymentListSection(ulvi::di::ServiceLocator& locator,
                                                       DeploymentListOptions options);
std::unique_ptr<Gtk::Widget> makeDeploymentPreview(ulvi::di::ServiceLocator& locator, std::string customizationId,
                                                   base::async::Scheduler* scheduler = nullptr);

}  // namespace tevra::admin::sotra::network
