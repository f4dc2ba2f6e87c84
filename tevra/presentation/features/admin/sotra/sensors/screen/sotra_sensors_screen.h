#pragma once

// SotraSensorsScreen: the page of "/admin/sotra/sensors", every sensor of the current organization in one
// collapsible section for the stock care units and one per other care unit (RoomsetMatrixSection), narrowed
// by a filter (the route's "filter" gives the first one). Its toolbar exports the MAC whitelist, leads to the
// care units, adds sensors from stock (maker administrators), opens the installation wizard and holds the
// installer chips. It loads the stock hydration, the customization statuses and the Wi-Fi configurations at
// start and whenever the current organization's label changes to a value. The spinner shows only until the
// fleet's first load; later polls update the sections in place. The Bluetooth auto-apply that runs while
// this route is shown is the route observer's (BtAutoApplyRouteObserver).

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace tevra::admin::sotra::sensors {

struct SotraSensorsScreenOptions {
  std::optional<std::string> filter;                // the route's "filter"
  std::function<void(std::string route)> navigate;  // none: the care units button does nothing
  base::async::Scheduler* scheduler = nullptr;      // none: Scheduler::current()
  // The save dialog of the MAC export; none: the desktop's.
  std::function<std::shared_ptr<ulvi::file_export::SaveDialog>(Gtk::Widget& context)> saveDialog{};
  bool frame = true;  // in the shell's frame
};

std::unique_ptr<Gtk::Widget> makeSotraSensorsScreen(ulvi::di::ServiceLocator& locator,
                                                    SotraSensorsScreenOptions options = {});

}  // namespace tevra::admin::sotra::sensors
