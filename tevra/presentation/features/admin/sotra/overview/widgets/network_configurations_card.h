#pragma once

// NetworkConfigurationsCard: the current organization's Wi-Fi configurations, one tile each with its SSID,
// security, deployment scope and delivery badges; a tile expands to its deployment list and its edit button
// opens the configuration form; the header's button creates one. Reads the Wi-Fi configuration, customization
// and fleet stores of `locator`; reloads the statuses at start and when the organization changes.

#include <memory>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::network {

struct NetworkCardOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
};

std::unique_ptr<Gtk::Widget> makeNetworkConfigurationsCard(ulvi::di::ServiceLocator& locator,
                                                           NetworkCardOptions options = {});

}  // namespace tevra::admin::sotra::network
