#pragma once

// NetworkConfigurationsScreen: the page of "/admin/sotra/network", the network configurations card in the
// shell's frame. Loads the Wi-Fi configurations at start and whenever the current organization's label
// changes to a value; a failed load is only logged.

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

struct NetworkScreenOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  bool frame = true;                            // in the shell's frame
};

std::unique_ptr<Gtk::Widget> makeNetworkConfigurationsScreen(ulvi::di::ServiceLocator& locator,
                                                             NetworkScreenOptions options = {});

}  // namespace tevra::admin::sotra::network
