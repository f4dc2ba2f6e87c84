/*
 * Connects the shell to the rest of the program in two independent steps. One puts a single panel
 * object in the service locator under both its concrete type and the session's interface; the
 * other passes the host's messenger to the static entry point of each channel client.
 */
#include "tevra/presentation/my_app/shell_wiring.h"

#include "karvo_bluetooth/platform.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_listener.h"
#include "tevra/services/desktop/tray_manager.h"
#include "tevra/services/desktop/url_launcher.h"
#include "tevra/services/desktop/window_manager.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/navDrawer/store/kiosk_volume_model.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/kiosk/alert_sound_service.h"

namespace tevra::presentation::my_app {

std::shared_ptr<ui::PanelController> registerShellPanel(ulvi::di::ServiceLocator& locator) {
  locator.registerSingletonIfAbsent<ui::PanelController>(std::make_shared<ui::PanelController>());
  // The factory below runs at the first lookup of the interface, after this function has returned,
  // so it captures a pointer to the locator, which must still exist then.
  ulvi::di::ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<ulvi::PanelControllerInterface>(
      [l]() -> std::shared_ptr<ulvi::PanelControllerInterface> { return l->get<ui::PanelController>(); });
  // Read back from the locator because a panel registered earlier wins over the one made above.
  return locator.get<ui::PanelController>();
}

void useHostMessenger(engine::BinaryMessenger& messenger) {
  services::desktop::WindowManager::useMessenger(&messenger);
  services::desktop::TrayManager::useMessenger(&messenger);
  services::desktop::UrlLauncher::useMessenger(&messenger);
  DeepLinkListener::useMessenger(messenger);
  ulvi::KioskVolumeModel::useMessenger(messenger);
  // The alert sound the kiosk page hands to the alert monitor.
  ulvi::TevraAlertSoundService::useMessenger(messenger);
  // Without it every Bluetooth call fails ("no messenger"), and discovery ends silently.
  karvo_bluetooth::KarvoBluetoothPlatform::useMessenger(&messenger);
}

}  // namespace tevra::presentation::my_app
