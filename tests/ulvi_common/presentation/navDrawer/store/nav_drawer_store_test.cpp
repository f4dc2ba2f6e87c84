// The drawer's sections per role and organization, the selection from the route, and the server status rows.
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/rx/reaction.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/presentation/navDrawer/store/api_status_block.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_configuration.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/services/route_permissions.h"

namespace ulvi {
namespace {

using C = NavDrawerCategoryType;

// The start-up table's levels for the drawer's routes.
struct Permissions {
  // The table is process-wide and reached through static calls, so a test that configures sections
  // keeps one of these alive for its whole body. One level set serves the five routes, so
  // differences between the admin roles below come from the other inputs.
  Permissions() {
    using L = PermissionLevel;
    const RoutePermissions::Levels admin{L::admin, L::karvoAdmin, L::medAdmin};
    for (const char* r : {"/admin/user-management", "/admin/notification-management", "/admin/care-units",
                          "/admin/ticketing", "/admin/sotra/sensors"})
      RoutePermissions::addRoutePermission(r, admin);
  }
  // Runs even when a failed ASSERT leaves the test early, so the next test does not inherit these
  // levels.
  ~Permissions() { RoutePermissions::resetForTesting(); }
};

// An organization whose record carries the two flags the drawer depends on: coreServer goes into
// readyToMigrate, which opens the set-up section to role 4, and ticketing into hasOdooTicketing,
// which adds the ticketing entry.
std::shared_ptr<ObservableOrganization> organization(bool coreServer, bool ticketing) {
  auto o = std::make_shared<ObservableOrganization>();
  o->setOrganizationLabel("home");
  o->SourceDTO_ErpData().set("https://logistic.test",
                             ulvicore::Organization{.readyToMigrate = coreServer, .hasOdooTicketing = ticketing});
  return o;
}

// "header" for a section header, else the category's title key.
std::vector<std::string> names(const NavDrawerStore::Tiles& tiles) {
  // Headers collapse to one word, so the expected lists fix a header's position but not its title.
  std::vector<std::string> out;
  for (const auto& t : tiles.items())
    out.push_back(t.itemType == NavDrawerItemType::sectionHeader ? "header"
                                                                 : std::string(getCategoryTitleLocalizationKey(t)));
  return out;
}

// The kiosk section takes no inputs, which is why the same single kiosk entry is expected even
// with no role at all.
void configureAll(NavDrawerStore& s, const NavDrawerInputs& in) {
  configureKioskDrawer(s);
  configureInsightsDrawer(s, in);
  configureSetupDrawer(s, in);
  configureAdminDrawer(s, in);
}

TEST(NavDrawerConfiguration, EntriesPerRole) {
  Permissions permissions;
  const std::vector<std::string> kiosk{"tevra.page.title.kiosk"};
  const std::vector<std::string> insights{"header", "tevra.page.title.events", "tevra.page.title.statistics"};
  const std::vector<std::string> admin{"header", "admin.page.title.users", "tevra.page.title.notifications",
                                       "admin.page.title.care_units"};
  const std::vector<std::string> setup{"header", "sotra.drawer.setup", "sotra.drawer.network",
                                       "sotra.drawer.sensor_setup", "sotra.drawer.troubleshooting"};
  // Ticketing comes last in the admin section, so the longer list is the shorter one plus one
  // entry.
  auto adminWithTickets = admin;
  adminWithTickets.push_back("admin.page.title.ticketing");
  struct Case {
    const char* what;
    std::optional<std::string> role;
    bool karvoAdmin;
    bool coreServer;
    bool ticketing;
    std::vector<std::string> insights, admin, setup;
  };
  // Roles differ by section: 3 gets insights without admin, 4 gets admin without insights, 11 gets
  // both. The maker admin gets ticketing and set-up although both organization flags are false, so
  // isKarvoAdmin outweighs them.
  const std::vector<Case> cases = {
      {"nobody", std::nullopt, false, true, true, {}, {}, {}},
      {"nurse", "2", false, true, true, {}, {}, {}},
      {"doctor", "3", false, true, true, insights, {}, {}},
      {"admin, open API organization", "4", false, false, false, {}, admin, {}},
      {"admin, core server with ticketing", "4", false, true, true, {}, adminWithTickets, setup},
      {"medical admin", "11", false, true, false, insights, admin, setup},
      {"maker admin", "5", true, false, false, insights, adminWithTickets, setup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavDrawerStore store;
    // The inputs take a plain pointer, so this shared pointer has to stay in scope while the
    // sections are configured.
    auto org = organization(c.coreServer, c.ticketing);
    configureAll(store, {.role = c.role, .organization = org.get(), .isKarvoAdmin = c.karvoAdmin});
    EXPECT_EQ(names(store.drawerKioskTiles()), kiosk);
    EXPECT_EQ(names(store.drawerInsightsTiles()), c.insights);
    EXPECT_EQ(names(store.drawerAdminTiles()), c.admin);
    EXPECT_EQ(names(store.drawerSetupTiles()), c.setup);
  }
}

// A missing organization outweighs the maker admin's rights: with an organization that has no
// ticketing the maker still sees the entry, with a null one the section stops at three entries and
// set-up stays empty.
TEST(NavDrawerConfiguration, WithoutOrganizationNoTicketingNorSetup) {
  Permissions permissions;
  NavDrawerStore store;
  configureAll(store, {.role = "5", .organization = nullptr, .isKarvoAdmin = true});
  EXPECT_EQ(store.drawerAdminTiles().size(), 4u);  // header and three entries
  EXPECT_TRUE(store.drawerSetupTiles().empty());
  // Only set-up entries below the first are indented; each entry names its route.
  auto org = organization(true, false);
  // The same store is configured again for one section, now with an organization, which fills the
  // section that was empty a moment ago.
  configureSetupDrawer(store, {.role = "5", .organization = org.get(), .isKarvoAdmin = true});
  // An ASSERT, because the next lines index the tiles. Index 0 is the header, so the first real
  // entry is at 1.
  ASSERT_EQ(store.drawerSetupTiles().size(), 5u);
  EXPECT_EQ(store.drawerSetupTiles()[1].itemType, NavDrawerItemType::item);
  EXPECT_EQ(store.drawerSetupTiles()[2].itemType, NavDrawerItemType::subItem);
  EXPECT_EQ(store.drawerSetupTiles()[3].route, "/admin/sotra/sensors");
  // Moves the selection away from kiosk first; otherwise the last expectation would hold even if
  // clearing left the selection alone.
  store.setSelectedDrawerItem(C::users);
  clearNavDrawer(store);
  EXPECT_TRUE(store.drawerKioskTiles().empty() && store.drawerSetupTiles().empty() && store.drawerAdminTiles().empty());
  // A logout leaves no highlight of the previous user's page for the next one.
  EXPECT_EQ(store.selectedCategoryType(), C::kiosk);
}

TEST(NavDrawerConfiguration, ASectionChangesOnceAndKeepsTheSelection) {
  Permissions permissions;
  NavDrawerStore store;
  auto org = organization(true, true);
  // Selected while the admin section is still empty, so both configure calls below have a chance
  // to disturb it.
  store.setSelectedDrawerItem(C::users);
  int runs = 0;
  // The reaction watches the tile count, which goes from 0 to 5 (header and four entries). Were
  // the clear inside the second call visible on its own, the count would pass through 5, 0, 5 and
  // add further runs.
  auto d = base::rx::reaction([&] { return store.drawerAdminTiles().size(); }, [&](std::size_t) { ++runs; });
  configureAdminDrawer(store, {.role = "4", .organization = org.get()});
  configureAdminDrawer(store, {.role = "4", .organization = org.get()});
  EXPECT_EQ(runs, 1);  // the clear and the refill are one change; an equal refill is none
  EXPECT_EQ(store.selectedCategoryType(), C::users);
}

TEST(NavDrawerStore, SelectionFollowsTheLongestRoutePrefix) {
  Permissions permissions;
  NavDrawerStore store;
  auto org = organization(true, true);
  configureAll(store, {.role = "5", .organization = org.get(), .isKarvoAdmin = true});
  // Two nested routes, the shorter one first, so taking the first match instead of the longest
  // would give care for "/admin/care-units/x/y".
  store.updateDrawerAdminTiles({navDrawerEntry(NavDrawerContentType::admin, C::care, "/admin/care-units", "i"),
                                navDrawerEntry(NavDrawerContentType::admin, C::users, "/admin/care-units/x", "i")});
  struct Case {
    std::string location;
    C expected;
  };
  // Each step starts from the previous selection.
  const std::vector<Case> steps = {
      {"/admin/care-units/abc", C::care},
      {"/insights/statistics?from=x", C::statistics},
      {"/organization-selector", C::statistics},  // no tile prefixes it: kept
      {"/kiosk-provisioning", C::kiosk},          // "/kiosk" is a text prefix
      {"/admin/care-units/x/y", C::users},        // the longer of two prefixes
      {"/admin/sotra/sensors", C::sotraSensorSetup},
  };
  for (const auto& s : steps) {
    store.syncWithCurrentRoute(s.location);
    EXPECT_EQ(store.selectedCategoryType(), s.expected) << s.location;
  }
}

TEST(ApiStatusBlock, RowsFromTheHealthRecord) {
  // The label is copied into the row whatever the health is, while the word and the colour come
  // from the health record.
  const ApiStatusEntry e{"Logistic", "https://logistic.test"};
  struct Case {
    std::optional<EndpointHealthStatus> health;
    const char* word;
    std::uint32_t color;
  };
  // A default record reads as OK, so its defaults must mean accessible and authenticated. The
  // third case fails on both counts and still says "Down", so reachability is judged before
  // authentication. A missing record shares the colour of "Down" but has its own word.
  const std::vector<Case> cases = {
      {EndpointHealthStatus{}, "OK", 0xFF4CAF50},
      {EndpointHealthStatus{
           .isAccessible = true, .isAuthenticated = false, .consecutiveErrors = 0, .backoffUntil = std::nullopt},
       "Auth", 0xFFFF9800},
      {EndpointHealthStatus{
           .isAccessible = false, .isAuthenticated = false, .consecutiveErrors = 0, .backoffUntil = std::nullopt},
       "Down", 0xFFF44336},
      {std::nullopt, "?", 0xFFF44336},
  };
  for (const auto& c : cases) {
    auto row = apiStatusRow(e, c.health);
    EXPECT_EQ(row.word, c.word);
    EXPECT_EQ(row.dotColor, c.color) << c.word;
    EXPECT_EQ(row.label, "Logistic");
  }
  EXPECT_TRUE(apiStatusEntries(nullptr).empty());
}

TEST(KioskSerial, PlaceholdersAreNoSerial) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  auto root = std::filesystem::temp_directory_path() / ("serial-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "root");
  std::filesystem::create_directories(root / "home/k");
  base::sys::MachinePaths paths(root);
  // Each scoped override is declared after the object it installs and is therefore destroyed
  // before it, so the override does not outlive its target.
  base::sys::ScopedMachinePaths scopedPaths(paths);
  base::sys::FakeEnvironment env;
  // Together with the redirected root, this places the home file at home/k below the temporary
  // directory.
  env.set("HOME", "/home/k");
  base::sys::ScopedEnvironment scopedEnv(env);
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // serial is read.
  auto write = [&](const char* file, const char* text) { std::ofstream(root / file) << text; };
  struct Case {
    const char* rootText;  // nullptr: no file
    const char* homeText;
    std::optional<std::string> expected;
  };
  // The root file comes first and its text is trimmed: " KV-0042\n" gives "KV-0042". A placeholder
  // there falls through to the home file. Placeholders match regardless of letter case, and the
  // shortened "to BE filled" counts as one too. With no usable text in either file the result is
  // nullopt, not an empty string.
  const std::vector<Case> cases = {
      {" KV-0042\n", "KV-home", "KV-0042"}, {"To Be Filled By O.E.M.", "KV-home", "KV-home"},
      {"N/A", nullptr, std::nullopt},       {"  \n", "to BE filled", std::nullopt},
      {nullptr, "KV-home", "KV-home"},
  };
  for (const auto& c : cases) {
    // Files of the previous case would otherwise answer for a case that has none. Removing a file
    // that does not exist is not an error.
    std::filesystem::remove(root / "root/.karvo_serial");
    std::filesystem::remove(root / "home/k/.karvo_serial");
    if (c.rootText) write("root/.karvo_serial", c.rootText);
    if (c.homeText) write("home/k/.karvo_serial", c.homeText);
    EXPECT_EQ(readKioskSerial(), c.expected) << (c.rootText ? c.rootText : "(none)");
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ulvi
