#pragma once

// NetworkConfigScreen: the kiosk's network page (status, interfaces, connection type, the Wi-Fi form with its
// drop-down of scanned networks, the saved profiles, DHCP or a static IPv4 address, apply and cancel) over a
// NetworkConfigPageStore. Off a kiosk only the not-available text and cancel. It holds the on-screen
// keyboard's Enter for its life (Enter applies), and gives it back to the page below when it goes.

#include <functional>
#include <memory>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace ulvi {

class NetworkConfigPageStore;
struct NetworkConfigPageStoreOptions;

// `close` leaves the page (its cancel button).
std::unique_ptr<Gtk::Widget> makeNetworkConfigScreen(std::shared_ptr<NetworkConfigPageStore> store,
                                                     std::function<void()> close);

// The page as a full-window layer of `host` over the process's network services, started at once; it closes
// by its cancel button or 3 s after an apply that ends online. The task ends once it is gone.
base::async::Task<void> openNetworkConfigPage(ui::OverlayHost& host);
// Over the services and scheduler of `options` (its close and delete confirmation are the page's own).
base::async::Task<void> openNetworkConfigPage(ui::OverlayHost& host, NetworkConfigPageStoreOptions options);

}  // namespace ulvi
