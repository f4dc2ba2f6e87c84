/*
 * Builds the organization selector page over a store holding three organizations and a signed-in
 * user, presses one tile and checks two results: the pressed organization becomes the store's
 * current one, and the injected callback receives the home route. The world is settled after the
 * list is set and again after the click, before the outcome is read.
 */
#include "tevra/presentation/features/home/organization_selector_page.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"

namespace tevra::home {
namespace {

TEST(OrganizationSelectorPage, MakesThePickedOrganizationCurrentAndGoesHome) {
  ulvi::test::FleetWorld world;
  auto& fleet = world.store();
  world.locator.registerSingleton<ulvi::FleetStore>(world.store_);
  world.logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "admin@karvo"}});
  fleet.setOrganizationList({world.org("karvo"), world.org("clinic"), world.org("hospital")});
  world.settle();
  // Declared before the page because the callback captures it by reference; locals are destroyed
  // in reverse order, so the page goes first.
  std::vector<std::string> visited;
  Gtk::Window window;
  auto page = makeOrganizationSelectorPage(world.locator, [&](std::string route) { visited.push_back(route); });
  window.add(*page);
  window.show_all();
  ui::test::flush();
  // Every organization is offered here, the maker's own too.
  EXPECT_FALSE(ui::test::findAll(*page, "organizationTile_karvo").empty());
  EXPECT_TRUE(ui::test::findAll(*page, "organizationTargetCancel").empty());
  ui::test::find<Gtk::Button>(*page, "organizationTile_hospital").clicked();
  world.settle();
  ASSERT_TRUE(fleet.currentOrganization());
  EXPECT_EQ(fleet.currentOrganization()->organizationLabel(), "hospital");
  // Comparing the whole vector also proves that one pick navigates exactly once.
  EXPECT_EQ(visited, std::vector<std::string>{"/home"});
}

}  // namespace
}  // namespace tevra::home
