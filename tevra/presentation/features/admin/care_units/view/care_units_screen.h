#pragma once

// CareUnitsScreen: the page of "/admin/care-units". The current organization's care units without the stock
// ones (cards below 600 logical pixels wide, table rows from 600 with icon actions below 1000 and labelled ones
// from 1000), the search, the add care unit panel, and the deletion of a unit without rooms behind its
// confirmation; in the shell's frame. It reads the process's CareUnitsStore and AddCareUnitStore of `locator`
// and talks to no server itself. Each unit's edit action opens its edit panel (EditCareUnitStore).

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

namespace tevra::admin::care_units {

struct CareUnitsScreenOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  bool frame = true;                            // in the shell's frame (top bar, drawer, bottom bar)
};

std::unique_ptr<Gtk::Widget> makeCareUnitsScreen(ulvi::di::ServiceLocator& locator,
                                                 CareUnitsScreenOptions options = {});

}  // namespace tevra::admin::care_units
