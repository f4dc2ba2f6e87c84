/*
 * Builds the page that lists the fleet's organizations and makes the tapped one current before
 * going to the home route. It wires the selector store's options to the fleet store and puts the
 * shared list widget on top.
 */
#include "tevra/presentation/features/home/organization_selector_page.h"

#include <gtkmm/box.h>

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/home/organization_target_selector.h"
#include "tevra/presentation/features/home/store/organization_target_selector_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"

namespace tevra::home {

std::unique_ptr<Gtk::Widget> makeOrganizationSelectorPage(ulvi::di::ServiceLocator& locator,
                                                          std::function<void(std::string)> navigate) {
  auto fleet = locator.tryGet<ulvi::FleetStore>();
  // Without a fleet store the caller gets an empty box, never null.
  if (!fleet) return std::make_unique<Gtk::Box>();
  OrganizationTargetSelectorStore::Options options;
  options.fleet = fleet.get();
  // The shared pointer captured here also keeps the fleet store alive as long as this callback is
  // kept, whereas `options.fleet` is a bare pointer.
  options.waitForOrganizations = [fleet] { return fleet->waitForOrganizations(); };
  options.recordOrganizationOpened = [](std::string label) {
    ulvi::OrganizationAnalyticsService::instance().recordOrganizationOpened(std::move(label)).detach();
  };
  // Every organization is offered here: none is left out.
  options.onSelected = [weak = std::weak_ptr<ulvi::FleetStore>(fleet),
                        navigate = std::move(navigate)](std::string label) {
    auto store = weak.lock();
    if (!store) return;
    const auto organizations = base::rx::untracked([&] { return store->organizationList().toVector(); });
    for (const auto& organization : organizations) {
      // The callback receives only a label, so the organization object is looked up again; the
      // first match wins.
      if (organization && base::rx::untracked([&] { return organization->organizationLabel(); }) == label) {
        store->setCurrentOrganization(organization);
        break;
      }
    }
    // Also reached when no organization carries the label; the current one then stays as it was.
    if (navigate) navigate("/home");
  };
  auto page = makeOrganizationList(OrganizationTargetSelectorStore::create(std::move(options)),
                                   "common.organization_selector_title", "common.organization_selector_subtitle");
  page->set_name("organizationSelectorPage");
  return page;
}

}  // namespace tevra::home
