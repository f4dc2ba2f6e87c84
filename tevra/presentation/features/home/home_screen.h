#pragma once

// HomeScreen: the page of "/home" (and of "/kiosk" where the shell routes it there). It shows the kiosk view,
// or one of the kiosk set-up screens while this kiosk's account still belongs to the maker's own
// organization: the set-up login, a maker administrator's organization change, or the automatic move to a
// client administrator's organization.
#include <functional>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace Gtk {
class Widget;
}

namespace ulvi {
class ConnectivityMonitorService;
class FleetStoreInterface;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::home {

class HomeSessionInterface;

struct HomeScreenOptions {
  // The kiosk view, built each time the screen shows it; none: an empty page.
  std::function<std::unique_ptr<Gtk::Widget>()> kioskView{};
  std::shared_ptr<HomeSessionInterface> session;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // The router's `go`.
  std::function<void(std::string)> navigate{};
  // Opens the local network configuration; none: the set-up login's network button does nothing.
  std::function<void()> openNetworkConfig{};
  // Default ConnectivityMonitorService::instance().
  ulvi::ConnectivityMonitorService* connectivity = nullptr;
  // The organizations of the target selector, its wait for them and the record of an opening.
  const ulvi::FleetStoreInterface* fleet = nullptr;
  std::function<base::async::Task<void>()> waitForOrganizations{};
  std::function<void(std::string)> recordOrganizationOpened{};
  // Default Scheduler::current().
  base::async::Scheduler* scheduler = nullptr;
};

std::unique_ptr<Gtk::Widget> makeHomeScreen(HomeScreenOptions options);
// Over the locator's stores, use case, connectivity monitor and organization analytics.
std::unique_ptr<Gtk::Widget> makeHomeScreen(ulvi::di::ServiceLocator& locator,
                                            std::function<std::unique_ptr<Gtk::Widget>()> kioskView,
                                            std::function<void(std::string)> navigate,
                                            std::function<void()> openNetworkConfig = {});

}  // namespace tevra::home
