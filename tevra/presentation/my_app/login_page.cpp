#include "tevra/presentation/my_app/login_page.h"

#include <gtkmm/widget.h>

#include <utility>

#include "ulvi_common/presentation/login/session/kiosk_initialization_view.h"
#include "ulvi_common/presentation/login/session/login_sync_screen.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace tevra::presentation::my_app {

ulvi::LoginScreenOptions loginPageOptions(std::shared_ptr<ulvi::UserStore> users,
                                          std::function<void()> openNetworkConfig) {
  ulvi::LoginScreenOptions options;
  options.syncScreen = [users](std::function<void()> onSyncComplete) {
    ulvi::LoginSyncScreenOptions sync;
    sync.onSyncComplete = std::move(onSyncComplete);
    return ulvi::makeLoginSyncScreen(*users, std::move(sync));
  };
  // Over the machine's servers, the shared HTTP stack and the kiosk authentication of the service locator.
  options.kioskStartupCheck = [openNetworkConfig](std::function<void()> onVersionTap) {
    ulvi::KioskInitializationViewOptions check;
    check.onVersionTap = std::move(onVersionTap);
    check.openNetworkConfig = openNetworkConfig;
    return ulvi::makeKioskInitializationWidget(std::move(check));
  };
  options.hideKeyboard = [] { ulvi::VirtualKeyboardService::instance().hideKeyboard(); };
  // The same debug overlay as the page frame's and the top bar's.
  options.showDebugOverlay = [] {
    if (const auto chrome = ui::shellChrome(); chrome->showDebugOverlay) chrome->showDebugOverlay();
  };
  return options;
}

}  // namespace tevra::presentation::my_app
