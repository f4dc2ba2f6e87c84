// The room details opened from the kiosk page: the alert list follows the room while the dialog is open and
// the filters from before come back when it closes; a refused rights check opens nothing. The same opening from
// the event video dialog's room link, over the dialog, in the insights form.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "base/rx/observable.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/tevra/presentation/features/video_player/fake_media_player.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/my_app/kiosk_page.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace {

using base::async::Task;

// Returns the set's values in sorted order, so the expectations do not depend on the order in
// which the set yields them.
std::vector<std::string> sorted(const base::rx::ObservableSet<std::string>& set) {
  std::vector<std::string> out;
  for (const auto& v : set.peek()) out.push_back(v);
  std::sort(out.begin(), out.end());
  return out;
}

// Puts an overlay host in a window over a test world of rooms, alerts and filters. Every test
// starts from the same earlier choice, room "r2" and "last_7_days", which is what must be back
// after the details close.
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
    // A store that is already registered is left in place, so the world may register its own
    // without a clash.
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
  // Open dialogs are closed first and the world is settled, so that closing can still restore the
  // filters. The host is taken out of the window before it is destroyed, because the fixture owns
  // it and the window only shows it.
  ~KioskRoomDetails() override {
    host->closeAllDialogs();
    world.settle();
    ui::test::flush();
    window.remove();
    host.reset();
    world.settle();
  }
  // Looks through the rooms of the current organization and returns null when no oid matches, so a
  // caller that depends on the room should assert it first.
  std::shared_ptr<ulvi::ObservableRoom> room(const std::string& oid) {
    for (const auto& r : world.fleet->currentOrganization()->rooms())
      if (r->oid() == oid) return r;
    return nullptr;
  }
  // Each round settles the world's scheduler before asking the condition, as the work under test
  // needs both that scheduler and the GLib loop. The assertion ends this helper alone: after a
  // timeout the test is marked failed but its next lines still run.
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      world.settle();
      return done();
    }));
  }
};

TEST_F(KioskRoomDetails, TheAlertListFollowsTheRoomWhileOpenAndTheFiltersComeBackAfter) {
  const auto r1 = room("r1");
  ASSERT_TRUE(r1);
  // The task covers the whole visit and not just the opening: it becomes ready after the dialog
  // has closed. It is kept in a variable so that the test can wait for that end.
  auto opening = tevra::presentation::my_app::openKioskRoomDetails(*host, r1, {});
  pumpUntil([&] { return host->dialogCount() == 1; });
  EXPECT_EQ(world.fleet->currentRoom(), r1);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r1"});
  // The room brings its roomset along: choosing "r1" also selects "Wing", and the date range
  // changes to the last 30 days.
  EXPECT_EQ(sorted(world.filters->selectedRoomsets()), std::vector<std::string>{"Wing"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("insights.time.last_30_days"));

  host->closeAllDialogs();
  // The filters are restored as part of the closing, so they are read once the task is ready and
  // not straight after closeAllDialogs.
  pumpUntil([&] { return opening.isReady(); });
  EXPECT_EQ(world.fleet->currentRoom(), nullptr);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r2"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("last_7_days"));
}

TEST_F(KioskRoomDetails, ARefusedRightsCheckOpensNothingAndKeepsTheFilters) {
  auto refused = []() -> Task<bool> { co_return false; };
  auto opening = tevra::presentation::my_app::openKioskRoomDetails(*host, room("r1"), refused);
  // A refusal shows no dialog to wait for, so the end of the task is the sign that the check has
  // been answered.
  pumpUntil([&] { return opening.isReady(); });
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r2"});
  EXPECT_EQ(world.fleet->currentRoom(), nullptr);
}

// A personal login loads the fleet again: the details wait for the grid's room of that oid and show it, not the
// room tapped, which no card shows any more.
TEST_F(KioskRoomDetails, AfterAPersonalLoginTheDetailsShowTheRoomTheGridShowsOnceItIsBack) {
  // Stands in for the grid, starting with no room, as while the fleet is being loaded again.
  base::rx::Observable<std::shared_ptr<ulvi::ObservableRoom>> gridRoom{nullptr, "gridRoom"};
  // Gives the grid's room when its oid matches and null otherwise. The details take null as "not
  // yet" and go on waiting.
  auto shownRoom = [&](const std::string& oid) -> std::shared_ptr<ulvi::ObservableRoom> {
    auto r = gridRoom.get();
    return r && r->oid() == oid ? r : nullptr;
  };
  auto allowed = []() -> Task<bool> { co_return true; };
  const auto tapped = room("r1");
  auto opening = tevra::presentation::my_app::openKioskRoomDetails(*host, tapped, allowed, shownRoom);
  // The scheduler and the interface both get their turn here, so a dialog that opened too early
  // would be seen by the next check.
  world.settle();
  ui::test::flush();
  EXPECT_EQ(host->dialogCount(), 0) << "opened before the grid shows the room again";

  auto again = world.org("care again");
  auto wing = world.roomset(*again, "rsW", "Wing");
  // This room has the same oid "r1" as the tapped one but is another object. The later comparison
  // is between pointers, so it fails if the details kept the tapped room.
  const auto reloaded = world.room(*again, wing.get(), "r1", 1);
  gridRoom.set(reloaded);
  pumpUntil([&] { return host->dialogCount() == 1; });
  EXPECT_EQ(world.fleet->currentRoom(), reloaded);
  host->closeAllDialogs();
  pumpUntil([&] { return opening.isReady(); });
}

TEST_F(KioskRoomDetails, TheVideoDialogsRoomLinkOpensTheRoomOverItAndTheFiltersComeBackAfter) {
  using ulvi::usecase::GetVideoUrlParams;
  using ulvi::usecase::GetVideoUrlResult;
  auto page = std::make_unique<Gtk::Box>();
  // The raw pointer is taken before the host receives ownership of the page, and it stays usable
  // for as long as the page is the host's content.
  auto* context = page.get();
  host->setContent(std::move(page));
  window.show_all();
  // Every video lookup answers with a failure, so the dialog opens without any real video address;
  // the room link has to work all the same.
  auto none = [](GetVideoUrlParams) -> Task<GetVideoUrlResult> { co_return GetVideoUrlResult::failure("none"); };
  tevra::insights::video::EventVideoDialogOptions o;
  o.services.popup = std::make_shared<ulvi::PopupStore>(world.scheduler);
  o.services.lookup = none;
  o.kiosk = true;
  o.channels = [] { return std::vector<tevra::insights::video::ChannelPtr>{}; };
  o.playerStore = std::make_shared<tevra::video_player::VideoPlayerStore>(none);
  // A fake player replaces the real one, so the test needs no media playback.
  o.players = [](tevra::video_player::MediaPlayerOptions m) {
    return std::make_unique<tevra::video_player::test::FakeMediaPlayer>(m);
  };
  tevra::insights::AlertItemModel item;
  item.careUnit = "Wing";
  item.room = "r1";
  // The item above and this alert name the same room "r1"; the link must lead to that room of the
  // fleet.
  auto alert = std::make_shared<ulvi::ObservableAlert>(ulvi::AlertInit{.id = "a1", .room = std::string("r1")});
  tevra::insights::InsightsDialogUtils::showSensorDetailsHalfScreen(*context, item, alert, std::move(o));
  pumpUntil([&] { return host->dialogCount() == 1; });
  EXPECT_EQ(host->dialogFrame(0)->get_accessible()->get_name(), "SensorDetails");

  // The video dialog stays open at index 0 and the room details come on top at index 1.
  ui::test::find<Gtk::Button>(*host->dialogFrame(0), "eventVideoRoomLink").clicked();
  pumpUntil([&] { return host->dialogCount() == 2; });
  EXPECT_EQ(host->dialogFrame(1)->get_accessible()->get_name(), "RoomDetails");
  EXPECT_EQ(world.fleet->currentRoom(), room("r1"));
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r1"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("insights.time.last_30_days"));

  // Closing the details must end that visit alone: one dialog remains, and the room and filters
  // are already restored while the video dialog is still open.
  ui::test::find<Gtk::Button>(*host->dialogFrame(1), "roomDetailCloseButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  EXPECT_EQ(world.fleet->currentRoom(), nullptr);
  EXPECT_EQ(sorted(world.filters->selectedRooms()), std::vector<std::string>{"r2"});
  EXPECT_EQ(world.filters->selectedDateOption(), std::optional<std::string>("last_7_days"));
}

}  // namespace
