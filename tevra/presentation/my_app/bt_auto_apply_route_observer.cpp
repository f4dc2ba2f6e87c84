/*
 * Listens to the navigator's route signal and holds a service in `running_` exactly as long as the
 * sensors route is the current page. The callbacks given to the service open the dialog and the
 * snack bar, and first check that the observer and its `running_` still exist, since an answer can
 * come after the route was left.
 */
#include "tevra/presentation/my_app/bt_auto_apply_route_observer.h"

#include <gdk/gdk.h>

#include <optional>

#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"
#include "tevra/services/bluetooth/auto_apply/dialog/bt_auto_apply_prompt_dialog.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::presentation::my_app {

using services::bluetooth::BtAutoApplyPromptDialog;

BtAutoApplyRouteObserver::BtAutoApplyRouteObserver(ui::Navigator& navigator, ServiceLookup service)
    : navigator_(navigator), lookup_(std::move(service)) {
  connection_ = navigator_.signalRouteChanged().connect([this](const std::string&) { onRouteChanged(); });
  // The signal tells only of changes, so the route already shown is handled here.
  onRouteChanged();
}

BtAutoApplyRouteObserver::~BtAutoApplyRouteObserver() {
  *alive_ = false;
  connection_.disconnect();
  if (running_) running_->stop();
}

bool BtAutoApplyRouteObserver::isSensorsRoute(const std::string& location) {
  // Cuts at the first '?' or '#': "/admin/sotra/sensors?x=1" is cut at 20 and matches; a trailing
  // slash does not.
  return location.substr(0, location.find_first_of("?#")) == kSotraSensorsRoute;
}

void BtAutoApplyRouteObserver::onRouteChanged() {
  // A popup opening or closing also signals; the page's route is what counts.
  const bool shown = isSensorsRoute(navigator_.currentRoute());
  if (!shown) {
    if (running_) {
      running_->stop();
      running_.reset();
    }
    return;
  }
  // A further signal on the same route keeps the running service.
  if (running_) return;
  // Without a lookup or a service `running_` stays null, and the next signal on this route tries
  // again.
  running_ = lookup_ ? lookup_() : nullptr;
  if (!running_) return;
  running_->setAlertSound([] {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
  });
  std::weak_ptr<bool> alive = alive_;
  ui::OverlayHost* host = &navigator_.host();
  auto* self = this;
  running_->start(
      [alive, host, self](std::string hostname, std::string name) -> base::async::Task<std::optional<bool>> {
        // The route went (or the shell): nobody is there to answer.
        if (alive.expired() || !self->running_) co_return std::nullopt;
        auto answer = co_await BtAutoApplyPromptDialog::show(*host, std::move(hostname), std::move(name));
        // The route may have been left while the dialog was open; its answer then no longer
        // counts.
        if (alive.expired() || !self->running_) co_return std::nullopt;
        co_return answer;
      },
      [alive, host, self](std::string message, bool success) {
        if (alive.expired() || !self->running_) return;
        host->showSnackBarText(message, success ? ui::SnackBarKind::success : ui::SnackBarKind::error);
      });
}

}  // namespace tevra::presentation::my_app
