#pragma once

// WiFiNetworkForm: the Wi-Fi section of the network page: the scan's refresh button, the network name with
// its drop-down of scanned networks (a non-modal popover on the field, hidden 150 ms after the field lost the
// focus), the password with its eye button, the enterprise check box and the user name.

#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class NetworkConfigPageStore;

std::unique_ptr<Gtk::Widget> makeWifiNetworkForm(std::shared_ptr<NetworkConfigPageStore> store);
// The drop-down of a form's network name field (a popover stands outside the widget tree), or null.
Gtk::Widget* ssidDropDownOf(Gtk::Widget& ssidField);

}  // namespace ulvi
