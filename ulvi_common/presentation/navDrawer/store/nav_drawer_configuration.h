#pragma once

// The four functions that fill the drawer's sections, and what they read of the session and the current
// organization. The root view runs them after each change of the login state (kiosk, insights, set-up,
// admin), and admin then set-up when the current organization's label, ticketing or guided installation
// changes. The plain forms read the service locator (NavDrawerStore, UserStore, FleetStore); the forms with
// inputs are the same rules for a given role and organization.

#include <optional>
#include <string>

namespace ulvi {

class NavDrawerStore;
class ObservableOrganization;

// What the configuration reads: the role code of the logged-in user as decimal text (none when nobody, or a
// user without role, is logged in), the current organization and whether a maker administrator is logged in.
struct NavDrawerInputs {
  std::optional<std::string> role;
  const ObservableOrganization* organization = nullptr;
  bool isKarvoAdmin = false;
};

// Ticketing of the organization: always for a maker administrator, else the ERP record's flag.
bool hasOdooTicketing(const ObservableOrganization& organization, bool isKarvoAdmin);
// The guided installation: always for a maker administrator, else when the core server serves it.
bool sotraEnabled(const ObservableOrganization& organization, bool isKarvoAdmin);

// The inputs of the running session, from the service locator (no user, no organization when a store is
// missing).
NavDrawerInputs currentNavDrawerInputs();

void configureKioskDrawer(NavDrawerStore& store);
void configureInsightsDrawer(NavDrawerStore& store, const NavDrawerInputs& in);
void configureAdminDrawer(NavDrawerStore& store, const NavDrawerInputs& in);
void configureSetupDrawer(NavDrawerStore& store, const NavDrawerInputs& in);
// Empties all four sections (nobody logged in).
void clearNavDrawer(NavDrawerStore& store);

// The same over the locator's NavDrawerStore and currentNavDrawerInputs(); nothing when no store is registered.
void configureKioskDrawer();
void configureInsightsDrawer();
void configureAdminDrawer();
void configureSetupDrawer();
void clearNavDrawer();

}  // namespace ulvi
