#pragma once

// OrganizationSelector: the page of "/organization-selector", where an administrator allowed there chooses
// the organization to work in (maker administrators come here after their login). The chosen organization
// becomes the current one, then the router goes to "/home".
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::home {

// Over the locator's FleetStore and organization analytics; `navigate` is the router's `go`.
std::unique_ptr<Gtk::Widget> makeOrganizationSelectorPage(ulvi::di::ServiceLocator& locator,
                                                          std::function<void(std::string)> navigate);

}  // namespace tevra::home
