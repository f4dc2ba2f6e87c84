// The floating windows' manager without widgets: opening and stacking, the move and resize bounds, the
// geometry saved 800 ms after the last change and read back, the session guard and the badge's tap.
#include <gtest/gtest.h>

#include "base/storage/preferences_file.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/presentation/widgets/widget_model_fixture.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_registration.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_session_guard.h"

namespace ulvi::test {
namespace {

using base::async::Millis;
using Rect = FloatingWindowRect;
constexpr auto kKey = FloatingWindowService::kGeometryKey;

// Each test gets its own service over the inherited preferences and manual clock, so no window or
// pending save passes from one test to the next.
class FloatingWindowTest : public WidgetModelTest {
 protected:
  FloatingWindowService service{prefs, scheduler};
};

TEST_F(FloatingWindowTest, WindowsCascadeAndOpeningTwiceOnlyRaises) {
  service.open("r1", "Room 1");
  service.open("r2", "Room 2");
  const int revision = service.revision();
  service.bringToFront("r2");  // on top already: no change
  EXPECT_EQ(service.revision(), revision);
  // Opening a window that is already open keeps its first title and only puts it on top, where its
  // zOrder equals the counter.
  service.open("r1", "renamed");
  EXPECT_EQ(service.windows().size(), 2u);
  EXPECT_EQ(service.window("r1").title, "Room 1");
  EXPECT_EQ(service.window("r1").zOrder, service.zCounter());
  service.open("r3", "Room 3");
  // Each new window starts 32 pixels further right and down, so the third is at 80 + 2*32 = 144.
  EXPECT_EQ(service.window("r3").geometry, (Rect{144, 144, 420, 380}));
  // An unknown name gives an empty window instead of a failure, so a caller can tell by the
  // identifier.
  EXPECT_EQ(service.window("nope").identifier, "");
  service.close("r2");
  EXPECT_FALSE(service.isOpen("r2"));
  EXPECT_TRUE(service.hasAny());
}

// One drag from the default place {80, 80, 420, 380}; the flag decides whether the distances move
// the window or change its size.
struct DragCase {
  std::string name;
  bool resize;
  double dx, dy;
  Rect expected;
};

TEST_F(FloatingWindowTest, MovesAndResizesStayWithinTheArea) {
  // A moved window keeps 48 pixels within reach: -372 + 420 = 48 on the left, 1280 - 48 = 1232 on
  // the right and 800 - 48 = 752 at the bottom. The top edge stops at 0 instead. A resize leaves
  // the position alone and is held between 280x220 and the size of the area.
  const std::vector<DragCase> cases{
      {"far left", false, -5000, 0, {-372, 80, 420, 380}},
      {"far down", false, 0, 5000, {80, 752, 420, 380}},
      {"far right and up", false, 5000, -5000, {1232, 0, 420, 380}},
      {"below the minimum", true, -1000, -1000, {80, 80, 280, 220}},
      {"beyond the area", true, 5000, 5000, {80, 80, 1280, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock stands still, so the previous drag was never saved, and with its window closed
    // each case starts from the default place again.
    service.open("w", "W");
    if (c.resize) {
      service.resize("w", c.dx, c.dy, 1280, 800);
    } else {
      service.move("w", c.dx, c.dy, 1280, 800);
    }
    EXPECT_EQ(service.window("w").geometry, c.expected);
    service.close("w");
  }
  service.move("gone", 10, 10, 1280, 800);  // nothing open under that name: nothing
}

TEST_F(FloatingWindowTest, GeometryIsSavedOnceAfterTheDragAndReadBack) {
  service.open("r1", "Room 1");
  service.open("r|2", "Room 2");
  // Ten steps of (10, 5) end at 180 and 130, and they must lead to a single save. The other window
  // starts at 112, and its quarter pixel must survive in the text as 112.25.
  for (int i = 0; i < 10; ++i) service.move("r1", 10, 5, 1280, 800);
  service.move("r|2", 0.25, 0, 1280, 800);
  scheduler.advance(Millis(799));
  EXPECT_FALSE(file().contains(kKey));
  scheduler.advance(Millis(1));
  EXPECT_EQ(file().getStringList(kKey),
            (std::vector<std::string>{"r1|180.0|130.0|420.0|380.0", "r|2|112.25|112.0|420.0|380.0"}));

  // Moved and closed within 800 ms: its former place stays.
  service.move("r1", 100, 0, 1280, 800);
  service.close("r1");
  scheduler.advance(Millis(800));
  // The pending move would have given x = 280. Closing the window drops it, so the entry saved
  // earlier is unchanged.
  EXPECT_EQ(file().getStringList(kKey)->front(), "r1|180.0|130.0|420.0|380.0");

  // A second service over the reopened preferences stands for the next program start, with nothing
  // carried over in memory.
  FloatingWindowService restarted(reopen(), scheduler);
  restarted.loadGeometry();
  // The name containing a bar makes six parts where an entry has five.
  ASSERT_EQ(restarted.rememberedGeometry().size(), 1u);  // the "|" entry does not read back
  restarted.open("r1", "Room 1");
  EXPECT_EQ(restarted.window("r1").geometry, (Rect{180, 130, 420, 380}));
}

TEST_F(FloatingWindowTest, DamagedSavedGeometryGivesTheDefaultOrIsFittedIntoTheWindow) {
  // In turn: x and y that are no numbers, text for numbers, a width of 0, a missing field, a place
  // outside the area, a size beyond it, and one name twice.
  file().set(kKey, std::vector<std::string>{"nan|nan|1|420|380", "text|a|b|c|d", "flat|10|10|0|380", "short|1|2|3",
                                            "far|3000|-50|420|380", "huge|10|10|5000|5000", "dup|1|1|300|300",
                                            "dup|20|30|300|300"});
  service.loadGeometry();
  // Set before the windows open, because the remembered places are fitted into this area.
  service.setArea(1024, 600);
  for (const char* id : {"nan", "text", "flat", "short", "far", "huge", "dup"}) service.open(id, id);
  // The unusable entries fall back to the cascade at 80, 112 and 144. The usable ones are fitted
  // in whole, unlike a drag: x = 1024 - 420 = 604 and y = -50 becomes 0, and the oversized window
  // takes the full 1024x600. Of the two entries for one name the later wins.
  EXPECT_EQ(service.window("nan").geometry, (Rect{80, 80, 420, 380}));
  EXPECT_EQ(service.window("text").geometry, (Rect{112, 112, 420, 380}));
  EXPECT_EQ(service.window("flat").geometry, (Rect{144, 144, 420, 380}));
  EXPECT_EQ(service.window("far").geometry, (Rect{604, 0, 420, 380}));
  EXPECT_EQ(service.window("huge").geometry, (Rect{0, 0, 1024, 600}));
  EXPECT_EQ(service.window("dup").geometry, (Rect{20, 30, 300, 300}));

  // A value of another type under the key must read as no geometry at all.
  file().set(kKey, "not a list");
  FloatingWindowService other(prefs, scheduler);
  other.loadGeometry();
  EXPECT_TRUE(other.rememberedGeometry().empty());
}

TEST_F(FloatingWindowTest, TheEndOfASessionClosesEveryWindowAndForgetsTheRooms) {
  FakeSession session;
  FakeFollowUp followUp;
  service.open("r1", "Room 1");
  {
    // The guard acts as soon as it is built: with no session it closes the window left open. It
    // refers to the session, the service and the follow-up, which are declared before it and so
    // outlive it.
    FloatingWindowSessionGuard guard(session, service, &followUp);  // no session at start
    EXPECT_FALSE(service.hasAny());
    EXPECT_TRUE(followUp.calls.empty()) << "the saved rooms survive a start";
    session.loggedIn.set(true);
    service.open("r1", "Room 1");
    service.open("r2", "Room 2");
    session.loggedIn.set(false);  // logout
    EXPECT_FALSE(service.hasAny());
    EXPECT_EQ(followUp.calls, std::vector<std::string>{"unwatchAll forget"});

    session.loggedIn.set(true);
    service.open("r1", "Room 1");
    // The user session is still on here, so the kiosk login alone must close the windows and
    // forget the rooms a second time.
    session.kioskLoggedIn.set(true);  // a kiosk token ends the user-session value too
    EXPECT_FALSE(service.hasAny());
    EXPECT_EQ(followUp.calls.size(), 2u);
  }
  session.kioskLoggedIn.set(false);  // the guard went: nothing more
  session.loggedIn.set(false);
  EXPECT_EQ(followUp.calls.size(), 2u);
}

TEST_F(FloatingWindowTest, TheBadgeRaisesOpenWindowsAndOpensTheOthersInWatchOrder) {
  FakeFollowUp followUp;
  // The list order is the watch order. Room b has no title of its own, but its window is already
  // open, so it is only raised.
  followUp.rooms = {{"a", "Room A"}, {"b", ""}, {"c", "Room C"}};
  service.open("b", "Room B");
  service.open("x", "other");
  showWatchedRoomWindows(followUp, service);
  const auto windows = service.windows();
  // a, b, c and the unrelated x: no room got a second window. From bottom to top they now stand as
  // x, a, b, c, although x was opened after b.
  ASSERT_EQ(windows.size(), 4u);
  EXPECT_EQ(service.window("a").title, "Room A");
  EXPECT_EQ(service.window("c").zOrder, service.zCounter());
  EXPECT_GT(service.window("b").zOrder, service.window("x").zOrder);
  EXPECT_LT(service.window("b").zOrder, service.window("c").zOrder);
  EXPECT_GT(service.window("b").zOrder, service.window("a").zOrder);
}

TEST_F(FloatingWindowTest, TheRegisteredServiceIsOneInstanceOverThePreferences) {
  di::ServiceLocator locator;
  // Registered first, as the service is to be built over these preferences; the saved entry read
  // at the end shows that it was.
  locator.registerSingleton<SharedPreferenceHelper>(prefs);
  registerFloatingWindowService(locator);
  auto windows = locator.get<FloatingWindowService>();
  EXPECT_EQ(windows, locator.get<FloatingWindowService>());
  windows->open("r1", "Room 1");
  windows->move("r1", 1, 0, 1280, 800);
  // The condition is never true, so the whole 1000 ms of manual time pass, which covers the 800 ms
  // before a save.
  tevra::test::pumpManual(
      scheduler, [] { return false; }, Millis(1000));
  EXPECT_EQ(file().getStringList(kKey), std::vector<std::string>{"r1|81.0|80.0|420.0|380.0"});
}

}  // namespace
}  // namespace ulvi::test
