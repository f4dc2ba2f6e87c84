#pragma once

// AdminInvitationScreen: the kiosk set-up login. While the kiosk account still belongs to the maker's own
// organization and nobody is signed in, a person logs in here; the home screen then takes over.
#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace tevra::home {

class KioskSetupLoginStore;

struct AdminInvitationOptions {
  // Opens the local network configuration; none: the network button does nothing.
  std::function<void()> openNetworkConfig{};
};

// Starts the store (connectivity) and holds the on-screen keyboard's submit key while it lives.
std::unique_ptr<Gtk::Widget> makeAdminInvitationScreen(std::shared_ptr<KioskSetupLoginStore> store,
                                                       AdminInvitationOptions options);

}  // namespace tevra::home
