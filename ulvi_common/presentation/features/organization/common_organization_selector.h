#pragma once

// CommonOrganizationSelector: the page of "/organization-selector". The fleet's organizations as tiles with
// search, sort buttons and (for the maker's administrators) phase chips; above them the kiosk section on a
// kiosk, the core-server preview switch and the recent impersonations for the maker's administrators, and the
// APIs health panel beside the title. A tile selects its organization; its impersonation icon opens the
// impersonate user dialog.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::organization {

class OrganizationSelectorStore;

struct CommonOrganizationSelectorOptions {
  // Dialogs, the impersonation's progress and the failure snack bars.
  ui::OverlayHost* host = nullptr;
  // The translated title and subtitle.
  std::string title;
  std::string subtitle;
  // KarvoApp::isLinuxKiosk.
  bool linuxKiosk = false;
};

// Over the locator's stores, token store and API service; the store's `onSelected` leaves the page.
std::unique_ptr<Gtk::Widget> makeCommonOrganizationSelector(di::ServiceLocator& locator,
                                                            std::shared_ptr<OrganizationSelectorStore> store,
                                                            CommonOrganizationSelectorOptions options);

}  // namespace ulvi::organization
