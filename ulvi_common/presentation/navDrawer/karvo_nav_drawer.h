#pragma once

// KarvoNavDrawer: the side menu of every page. Its entries come from NavDrawerStore; below them the
// "API Status" block, the volume row and, on kiosk machines, the machine's footer. A page frame holds it and
// gives it the router's location, the navigation and the closing of the drawer.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/presentation/navDrawer/store/kiosk_volume_model.h"

namespace Gtk {
class Widget;
}

namespace ulvi {

class KarvoApp;
class NavDrawerStore;

struct NavDrawerOptions {
  // The window's width the drawer's own follows; 0: the width of the window the drawer is in, as it changes.
  double windowWidth = 0;
  // The router's current location; default: none known ("").
  std::function<std::string()> currentLocation{};
  // Replaces the current location; default: the locator's SessionRouterInterface.
  std::function<void(const std::string&)> navigate{};
  // Closes the drawer once; default: nothing.
  std::function<void()> closeDrawer{};
  // The local network configuration page (kiosk footer).
  std::function<void()> openNetworkConfig{};
  KioskVolumeModel::Options volume{};
  // Default: KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // The running edition, whose servers the status block lists; default KarvoApp::currentApp.
  std::function<const KarvoApp*()> currentApp{};
};

// The screen width times 0.75 below 600, 0.35 below 1000 and 0.18 from 1000.
double navDrawerWidth(double windowWidth);

// Rows are named "nav_drawer_item_" + route, section headers "nav_drawer_section_" + title key; the status
// rows "nav_drawer_api_status_" + label.
std::unique_ptr<Gtk::Widget> makeKarvoNavDrawer(NavDrawerStore& store, NavDrawerOptions options);
// Over the locator's NavDrawerStore (a fresh one when none is registered).
std::unique_ptr<Gtk::Widget> makeKarvoNavDrawer(NavDrawerOptions options);

}  // namespace ulvi
