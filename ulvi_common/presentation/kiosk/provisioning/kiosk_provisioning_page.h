#pragma once

// KioskProvisioningPage, the page of "/kiosk-provisioning": a top bar titled with the page's name (no back
// button) over the login form, the organization list of the maker's administrators or the automatic
// provisioning of an organization's administrator, as its store decides; a progress indicator alone while a
// check, a login or a provisioning runs. After a move it shows the success in a snack bar and, 2 s later and
// if it is still shown, goes to "/kiosk" (normally the application has restarted by then).

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace base::async {
class Scheduler;
}

namespace ulvi {

class KioskProvisioningStore;

struct KioskProvisioningPageOptions {
  // Where the page goes after a move; default: the locator's session router.
  std::function<void(const std::string&)> navigate{};
  // The 2 s before leaving; default Scheduler::current().
  base::async::Scheduler* scheduler = nullptr;
};

// Over `store`, which the page keeps alive; it calls the store's `open` now.
std::unique_ptr<Gtk::Widget> makeKioskProvisioningPage(std::shared_ptr<KioskProvisioningStore> store,
                                                       KioskProvisioningPageOptions options = {});
// Over the locator's session, fleet and provisioning service (registered now when absent).
std::unique_ptr<Gtk::Widget> makeKioskProvisioningPage();

}  // namespace ulvi
