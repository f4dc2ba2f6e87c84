#pragma once

// The organization change screen: a maker administrator signed in on a kiosk that still belongs to the
// maker's organization redirects it to another organization (selector, confirmation, move) or logs out.
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class FleetStoreInterface;
}

namespace tevra::home {

class HomeScreenStore;

struct OrganizationChangeOptions {
  // What the target selector lists and how it waits for the list; required for the selector.
  const ulvi::FleetStoreInterface* fleet = nullptr;
  std::function<base::async::Task<void>()> waitForOrganizations{};
  std::function<void(std::string)> recordOrganizationOpened{};
};

std::unique_ptr<Gtk::Widget> makeOrganizationChangeScreen(std::shared_ptr<HomeScreenStore> store,
                                                          OrganizationChangeOptions options);

}  // namespace tevra::home
