#pragma once

// OrganizationTargetSelector: the dialog content in which a maker administrator picks the organization a
// kiosk is redirected to: a search field, one tile per organization with its figures, Cancel.
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::home {

class OrganizationTargetSelectorStore;

// `onCancel` closes the dialog without a result; a tap on a tile selects through the store.
std::unique_ptr<Gtk::Widget> makeOrganizationTargetSelector(std::shared_ptr<OrganizationTargetSelectorStore> store,
                                                            std::function<void()> onCancel);

// The same list under other titles (translation keys) and without the dialog's buttons: the body of the
// organization selector page.
std::unique_ptr<Gtk::Widget> makeOrganizationList(std::shared_ptr<OrganizationTargetSelectorStore> store,
                                                  std::string titleKey, std::string subtitleKey);

}  // namespace tevra::home
