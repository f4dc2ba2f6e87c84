// The room details opened from the kiosk page: the alert list follows the room while the dialog is open and
// the filters from before come back when it closes; a refused rights check opens nothing.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/my_app/kiosk_page.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace {

using base::async::Task;

std::vector<std::string> sorted(const base::rx::ObservableSet<std::string>& set) {
  std::vector<std::string> out;
  for (const auto& v : set.peek()) out.push_back(v);
  std::sort(out.begin(), out.end());
  return out;
}

struct KioskRoomDetails : ::testing::Test {
  ulvi::test::AlertWorld world;
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);
  Gtk::Window window;

  KioskRoomDetails() {
    world.careWithWing();
    // The page finds them in the locator, as in the program.
    if (!world.locator.isRegistered<ulvi::AlertFilterStore>())
      world.locator.registerSingleton<ulvi::AlertFilterStore>(world.filters);
    if (!world.locator.isRegistered<ulvi::AlertStore>())
      world.locator.registerSingleton<ulvi::AlertStore>(world.alerts);
    window.add(*host);
    window.set_default_size(1280, 800);
    window.show_all();
    // What the carer had chosen on the alert list before: one room, the last 7 days.
    world.filters->filterRoomOnly("r2");
    world.filters->setDateOption(std::string("last_7_days"));
    world.settle();
  }
  ~KioskRoomDetails() override {
    host->closeAllDialogs();
    world.settle();
    ui::test::flush();
    window.remove();
    host.reset();
    world.settle();
  }
  std::shared_ptr<ulvi::ObservableRoom> room(const std::string& oid) {
    for (const auto& r : world.fleet->currentOrganization()->rooms())
      if (r->oid() == oid) return r;
    return nullptr;
  }
  void pumpUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      world.settle();
      return done();
    }));
  }
};

TEST_F(KioskRoomDetails, TheAlertListFollowsTheRoomWhileOpenAndTheFiltersComeBackAfter) {
  const auto r1 = room("r1");
  ASSERT_TRUE(r1);
  auto opening = tevra::presentation::my_app::openKioskRoomDetails(*host, r1, {});
  pumpUntil([&] { return host->dialogCount() == 1; });
  EXPECT_EQ(world.fleet->currentRoom(), r1);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r1"});
  EXPECT_EQ(sorted(world.filters->selectedRoomsets()), std::vector<std::string>{"Wing"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("insights.time.last_30_days"));

  host->closeAllDialogs();
  pumpUntil([&] { return opening.isReady(); });
  EXPECT_EQ(world.fleet->currentRoom(), nullptr);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r2"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("last_7_days"));
}

TEST_F(KioskRoomDetails, ARefusedRightsCheckOpensNothingAndKeepsTheFilters) {
  auto refused = []() -> Task<bool> { co_return false; };
  auto opening = tevra::presentation::my_app::openKioskRoomDetails(*host, room("r1"), refused);
  pumpUntil([&] { return opening.isReady(); });
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r2"});
  EXPECT_EQ(world.fleet->currentRoom(), nullptr);
}

}  // namespace
