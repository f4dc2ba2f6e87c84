#pragma once

// TopBarWidget: the strip at the top of every main page (drawer button, logo or title, Sotra shortcut,
// organization and roomset drop-downs with the API health pill on wide windows, kiosk pattern-login button,
// trailing element, profile button and its menu). A page frame hosts it with its own drawer: the bar only
// calls `openDrawer`. The trailing element is the registered ShellChrome's `topBarTrailingBuilder`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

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

class KarvoApp;
class ProfileMenuStore;
struct ShellServices;

struct TopBarOptions {
  std::string title;                             // a translation key
  std::optional<std::uint32_t> backgroundColor;  // 0xAARRGGBB; none: white
  bool showTitle = true;
  bool showMenuButton = true;
  bool showOrganizationSelector = true;
  bool showRoomsetSelector = true;

  // The enclosing frame's drawer; none: the drawer button finds no drawer.
  std::function<void()> openDrawer{};
  // Asked before the drawer opens; default: a personal user is logged in.
  std::function<base::async::Task<bool>()> checkRights{};
  // The maker's debug overlay (seven taps on the logo or title).
  std::function<void()> showDebugOverlay{};
  // Kiosk machines: the local network configuration page (a 4 s press on the drawer button).
  std::function<void()> openNetworkConfig{};
  // Kiosk machines: the smart login dialog of the pattern-login button; true when someone logged in.
  std::function<base::async::Task<bool>()> showSmartLogin{};
  // Kiosk machines: the connectivity-lost dialog (modal; the task ends when it closed). None: a log line.
  std::function<base::async::Task<void>()> showConnectivityDialog{};
  // The profile menu's change of password on the bar's window overlay (the dialog is the caller's); none: the
  // entry logs only.
  std::function<void(ui::OverlayHost& host)> changePassword{};
  // The running edition, for the health pill's server name; default KarvoApp::currentApp.
  std::function<const KarvoApp*()> currentApp{};
  // The tap-count timers and the long press; default Scheduler::current().
  base::async::Scheduler* scheduler = nullptr;
};

// Over `services` and the process's profile menu store.
std::unique_ptr<Gtk::Widget> makeTopBarWidget(ShellServices services, std::shared_ptr<ProfileMenuStore> menu,
                                              TopBarOptions options);
// Over the service locator's session, fleet store and profile menu store.
std::unique_ptr<Gtk::Widget> makeTopBarWidget(TopBarOptions options);

}  // namespace ulvi
