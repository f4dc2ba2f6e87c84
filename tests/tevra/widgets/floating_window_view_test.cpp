// The floating windows on the display: the frames follow the service, cascade, a title-bar drag is held
// inside the window, the close button closes, and the end of the session closes them all.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/tevra/widgets/widget_view_fixture.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_session_guard.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"
#include "ulvi_common/presentation/widgets/floating_window_host.h"
#include "ulvi_common/presentation/widgets/multi_follow_up_badge.h"

namespace ulvi::test {
namespace {

using Rect = FloatingWindowRect;

// A user store whose login state the test can switch: isLoggedIn() reads the same observable that
// loggedIn.set(false) changes, and the other members stay fixed.
struct Session : UserStoreInterface {
  base::rx::Observable<bool> loggedIn{true};
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return loggedIn.get(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
};

// Records what the windows and the session guard ask of the follow-up store. unwatch() only notes
// the call and leaves `rooms` as it is, so a window that disappears after it was closed by the
// service and not by a shrinking room list.
struct FollowUp : MultiFollowUpStoreInterface {
  base::rx::Observable<std::vector<WatchedRoom>> rooms{std::vector<WatchedRoom>{}};
  std::vector<std::string> calls;
  std::vector<WatchedRoom> watchedRooms() const override { return rooms.get(); }
  void unwatch(const std::string& id) override { calls.push_back("unwatch " + id); }
  void unwatchAll(bool forget) override {
    calls.push_back(forget ? "unwatchAll forget" : "unwatchAll");
    // Emptying the list leaves the badge nothing to count; the logout test expects it gone
    // afterwards.
    rooms.set({});
  }
};

class FloatingWindowViewTest : public WidgetViewTest {
 protected:
  // Puts the badge on a page inside the floating window host. The host gets two callbacks: one
  // that is told the id of a window that closed, and one that builds a window's content. A null
  // content means there is nothing to show, and the host then closes that window.
  void showHost() {
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    badge = makeMultiFollowUpBadge(followUp, service, true);
    page->pack_start(*badge, Gtk::PACK_SHRINK);
    show(makeFloatingWindowHost(
        std::move(page), service, [this](const std::string& id) { followUp.unwatch(id); },
        [this](const FloatingWindowState& w) -> std::unique_ptr<Gtk::Widget> {
          for (const auto& room : followUp.watchedRooms())
            if (room.identifier == w.identifier) return std::make_unique<Gtk::Label>("live " + w.identifier);
          return nullptr;  // no longer watched
        }));
  }
  // Gives the mapped frame of `id`, or null when there is none, so tests can wait both for a frame
  // to appear and for it to go.
  Gtk::Widget* frame(const std::string& id) {
    auto all = ui::test::findAll(*content, "floating-window-" + id);
    for (auto* w : all)
      if (w->get_mapped()) return w;
    return nullptr;
  }
  // Waits until the frame of `id` is drawn with the service's geometry.
  bool drawnAt(const std::string& id, int left, int top, int width, int height) {
    // The service changes its geometry at once but the widgets follow on later turns of the loop,
    // hence the polling. A frame that does not exist yet counts as not drawn.
    return waitFor([&] {
      auto* f = frame(id);
      return f && placeOf(*f) == std::make_pair(left, top) && f->get_allocated_width() == width &&
             f->get_allocated_height() == height;
    });
  }

  FloatingWindowService service{nullptr, scheduler};
  FollowUp followUp;
  std::unique_ptr<Gtk::Widget> badge;
};

TEST_F(FloatingWindowViewTest, WindowsCascadeADragStaysInsideAndTheCloseButtonStopsWatching) {
  // The empty name of r2 is deliberate: its title bar must fall back to the identifier.
  followUp.rooms.set({{"r1", "Room 1"}, {"r2", ""}, {"r3", "Room 3"}});
  showHost();
  click(ui::test::find<Gtk::Button>(*content, "multiFollowUpBadge"));
  ASSERT_EQ(service.windows().size(), 3u);
  EXPECT_TRUE(drawnAt("r3", 144, 144, 420, 380)) << "the third window cascades to (144, 144)";
  EXPECT_EQ(ui::test::find<Gtk::Label>(*frame("r2"), "floatingWindowTitleText").get_text(), "r2");

  auto* title = &ui::test::find<Gtk::EventBox>(*frame("r3"), "floatingWindowTitle");
  // Unclamped, the left edge would go to 144 - 900 = -756. The limit is 48 - 420 = -372, which
  // keeps the last 48 pixels of the 420 wide frame in the window.
  drag(*title, -900, 0);
  EXPECT_EQ(service.window("r3").geometry.left, -372) << "48 of the frame stays reachable";
  EXPECT_TRUE(drawnAt("r3", -372, 144, 420, 380));

  // The raw result would be 20 by -20, so the size stops at the minimum of 280 by 220, and the top
  // left corner does not move.
  drag(ui::test::find<Gtk::EventBox>(*frame("r3"), "floatingWindowResize"), -400, -400);
  EXPECT_EQ(service.window("r3").geometry, (Rect{-372, 144, 280, 220}));
  // Geometry is remembered only after a delay, so the test's clock must pass it. All three windows
  // are kept, also the two that were never dragged.
  scheduler.advance(FloatingWindowService::kSaveDelay);
  EXPECT_EQ(service.rememberedGeometry().size(), 3u);

  click(ui::test::find<Gtk::Button>(*frame("r2"), "floatingWindowClose"));
  EXPECT_FALSE(service.isOpen("r2"));
  EXPECT_EQ(followUp.calls, std::vector<std::string>{"unwatch r2"});
  EXPECT_TRUE(waitFor([&] { return frame("r2") == nullptr; }));
}

TEST_F(FloatingWindowViewTest, LogoutClosesEveryWindowAndAWindowWithNothingToShowCloses) {
  Session session;
  // The guard ties the login state to the windows for as long as it lives, so it has to exist
  // before the logout below.
  FloatingWindowSessionGuard guard(session, service, &followUp);
  followUp.rooms.set({{"r1", "Room 1"}, {"r2", "Room 2"}});
  showHost();
  service.open("r1", "Room 1");
  // This id is not among the watched rooms, so its content comes back null. It still takes the
  // second place of the cascade, which is why r2 lands on the third place, (144, 144).
  service.open("gone", "Not watched");
  service.open("r2", "Room 2");
  ASSERT_TRUE(drawnAt("r2", 144, 144, 420, 380));
  scheduler.advance(base::async::Millis(20));  // the frame after the empty window was drawn
  settle();
  EXPECT_FALSE(service.isOpen("gone"));
  EXPECT_EQ(followUp.calls, std::vector<std::string>{"unwatch gone"});

  session.loggedIn.set(false);
  settle();
  EXPECT_FALSE(service.hasAny());
  // Only the last call is compared, since "unwatch gone" is already recorded; "forget" shows that
  // the guard passed true to unwatchAll.
  EXPECT_EQ(followUp.calls.back(), "unwatchAll forget");
  EXPECT_TRUE(waitFor([&] { return frame("r1") == nullptr && frame("r2") == nullptr; }));
  EXPECT_TRUE(ui::test::findAll(*content, "multiFollowUpBadge").empty());
}

}  // namespace
}  // namespace ulvi::test
