/*
 * Builds the sections of the navigation drawer and writes them into a NavDrawerStore. Each
 * configure function replaces just its own section, so they can run in any order and be repeated.
 * The forms without parameters fetch the store from the service locator, read the session inputs
 * afresh where a section depends on them, and then call the form that holds the rules.
 */
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_configuration.h"

#include <vector>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/services/route_permissions.h"

namespace ulvi {

namespace {

using C = NavDrawerCategoryType;
using T = NavDrawerContentType;

// One candidate entry. The pointers refer to string literals, and navDrawerEntry copies them into
// the tile's own strings, so no tile refers back to a row.
struct Row {
  C category;
  const char* route;
  const char* icon;
};

// The permitted rows as entries of `type`, behind a header when there is any.
std::vector<KarvoNavDrawerTile> section(T type, const std::vector<Row>& rows, const std::optional<std::string>& role) {
  std::vector<KarvoNavDrawerTile> tiles;
  for (const auto& r : rows)
    if (RoutePermissions::hasPermission(r.route, role))
      tiles.push_back(navDrawerEntry(type, r.category, r.route, r.icon));
  // The header goes in last because only now is it known whether a row passed. Two rows with one
  // permitted give header, entry; with none permitted the result stays empty, so a section never
  // shows a lone title.
  if (!tiles.empty()) tiles.insert(tiles.begin(), navDrawerHeader(type));
  return tiles;
}

std::shared_ptr<NavDrawerStore> locatorStore() { return di::ServiceLocator::current().tryGet<NavDrawerStore>(); }

}  // namespace

bool hasOdooTicketing(const ObservableOrganization& organization, bool isKarvoAdmin) {
  if (isKarvoAdmin) return true;
  auto erp = organization.erpData();
  // No ERP record, or a record whose flag is unset, counts as no ticketing.
  return erp && erp->hasOdooTicketing.value_or(false);
}

bool sotraEnabled(const ObservableOrganization& organization, bool isKarvoAdmin) {
  return isKarvoAdmin || organization.isUlviCore();
}

NavDrawerInputs currentNavDrawerInputs() {
  NavDrawerInputs in;
  auto& locator = di::ServiceLocator::current();
  if (auto users = locator.tryGet<UserStore>()) {
    // Role code 3 becomes "3". A user without a role leaves it unset, while the administrator flag
    // is still read from the store.
    if (auto user = users->user(); user && user->role()) in.role = std::to_string(*user->role());
    in.isKarvoAdmin = users->isKarvoAdmin();
  }
  // The organization outlives this call: the fleet store holds it.
  if (auto fleet = locator.tryGet<FleetStore>()) in.organization = fleet->currentOrganization().get();
  return in;
}

void configureKioskDrawer(NavDrawerStore& store) {
  // The kiosk entry does not go through section(), so it has no permission check and no header.
  store.updateDrawerKioskTiles({navDrawerEntry(T::kiosk, C::kiosk, "/kiosk", "assets/icons/v2/kiosk_icon.svg")});
}

void configureInsightsDrawer(NavDrawerStore& store, const NavDrawerInputs& in) {
  // Declared first so that it covers both the clear and the refill until the function returns.
  base::rx::Batch batch;
  store.clearDrawerInsightsTiles();
  store.updateDrawerInsightsTiles(
      section(T::insights,
              {{C::events, "/insights/alert-list", "assets/icons/v2/events_icon.svg"},
               {C::statistics, "/insights/statistics", "assets/icons/v2/statistics_icon.svg"}},
              in.role));
}

void configureAdminDrawer(NavDrawerStore& store, const NavDrawerInputs& in) {
  base::rx::Batch batch;
  store.clearDrawerAdminTiles();
  std::vector<Row> rows = {
      {C::users, "/admin/user-management", "assets/icons/v2/users_icon.svg"},
      {C::notifications, "/admin/notification-management", "assets/icons/v2/notifications_icon.svg"},
      {C::care, "/admin/care-units", "assets/icons/v2/care_units_icon.svg"},
  };
  // Without an organization the row is left out even for a maker administrator. With one, the
  // route must still pass the permission check in section().
  if (in.organization && hasOdooTicketing(*in.organization, in.isKarvoAdmin))
    rows.push_back({C::ticketing, "/admin/ticketing", "assets/icons/v2/ticketing_icon.svg"});
  store.updateDrawerAdminTiles(section(T::admin, rows, in.role));
}

void configureSetupDrawer(NavDrawerStore& store, const NavDrawerInputs& in) {
  base::rx::Batch batch;
  store.clearDrawerSetupTiles();
  // The clear has already run, so returning here leaves the section empty rather than stale. The
  // null test comes first because the organization is dereferenced next. The permission for the
  // sensors route decides for the whole section: the header and its four entries appear together
  // or not at all.
  if (!in.organization || !sotraEnabled(*in.organization, in.isKarvoAdmin) ||
      !RoutePermissions::hasPermission("/admin/sotra/sensors", in.role))
    return;
  using I = NavDrawerItemType;
  store.updateDrawerSetupTiles({
      navDrawerHeader(T::setup),
      navDrawerEntry(T::setup, C::sotraSetup, "/admin/sotra/setup", "assets/icons/v2/statistics_icon.svg", I::item),
      navDrawerEntry(T::setup, C::sotraNetwork, "/admin/sotra/network", "assets/icons/v2/notifications_icon.svg",
                     I::subItem),
      navDrawerEntry(T::setup, C::sotraSensorSetup, "/admin/sotra/sensors", "assets/icons/v2/kiosk_icon.svg",
                     I::subItem),
      navDrawerEntry(T::setup, C::sotraTroubleshooting, "/admin/sotra/troubleshooting",
                     "assets/icons/v2/users_icon.svg", I::subItem),
  });
}

void clearNavDrawer(NavDrawerStore& store) {
  base::rx::Batch batch;
  store.clearDrawerKioskTiles();
  store.clearDrawerAdminTiles();
  store.clearDrawerInsightsTiles();
  store.clearDrawerSetupTiles();
  // The next session starts on its home: the previous user's page is not highlighted for it.
  store.setSelectedDrawerItem(NavDrawerCategoryType::kiosk);
}

void configureKioskDrawer() {
  if (auto s = locatorStore()) configureKioskDrawer(*s);
}
void configureInsightsDrawer() {
  if (auto s = locatorStore()) configureInsightsDrawer(*s, currentNavDrawerInputs());
}
void configureAdminDrawer() {
  if (auto s = locatorStore()) configureAdminDrawer(*s, currentNavDrawerInputs());
}
void configureSetupDrawer() {
  if (auto s = locatorStore()) configureSetupDrawer(*s, currentNavDrawerInputs());
}
void clearNavDrawer() {
  if (auto s = locatorStore()) clearNavDrawer(*s);
}

}  // namespace ulvi
