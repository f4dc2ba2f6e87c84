/*
 * Checks the frame around a page: top bar, drawer with its scrim, bottom bar, and the tap counter
 * behind the version text. The shell supplies its parts as callbacks in a ShellChrome, which a
 * test registers in the locator before it makes the frame. Package information has to be loaded
 * before a bottom bar is made, since the bar shows the version from it. Time comes from a fake
 * clock where tap gaps matter.
 */
#include "ulvi_common/presentation/ui/karvo_scaffold.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/window.h>

#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/ui/tap_counter.h"
#include "ulvi_common/utils/karvo_app.h"

namespace {

using namespace std::chrono_literals;

TEST(RepeatedTapCounterTest, SevenQuickTapsTriggerAndAGapOfFourSecondsStartsAgain) {
  base::sys::FakeClock clock;
  ui::RepeatedTapCounter taps;
  // Six taps with gaps of 3.9 s stay one series, because 3.9 s counts as 3 whole seconds. The
  // seventh tap below triggers and sets the count back to 0.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_FALSE(taps.tap(clock.now())) << i;
    clock.advance(3900ms);  // whole seconds since the last tap: 3, not more than 3
  }
  EXPECT_TRUE(taps.tap(clock.now()));
  EXPECT_EQ(taps.count(), 0);

  // Five taps at one instant, then a gap of 4 s, which is more than 3. The next tap counts as 1
  // and not as 6.
  for (int i = 0; i < 5; ++i) taps.tap(clock.now());
  clock.advance(4s);
  EXPECT_FALSE(taps.tap(clock.now()));
  EXPECT_EQ(taps.count(), 1);  // the late tap starts the series again
}

// Gives a test loaded package information and a locator of its own. KarvoApp keeps its state
// beyond a single test, so TearDown resets it.
class KarvoScaffoldTest : public ::testing::Test {
 protected:
  void SetUp() override { loadPackage("2.4.1", "57"); }
  void TearDown() override { ulvi::KarvoApp::resetForTesting(); }
  // The shell's registration, in this test's own locator.
  void registerChrome(ui::ShellChrome chrome) {
    locator_.registerSingleton(std::make_shared<ui::ShellChrome>(std::move(chrome)));
  }
  // The order matters: the source gets its new values, the old state is dropped, and initialize
  // then reads the source again. This lets a test replace what SetUp loaded.
  void loadPackage(const std::string& version, const std::string& build) {
    package_.set(ulvi::PackageInfo{"tevra", "com.karvo.tevra", version, build});
    ulvi::KarvoApp::resetForTesting();
    // The predicate owns the task through a shared_ptr, so the task is started once and stays
    // alive while the main loop runs.
    tevra::test::pumpGlib(
        [t = std::make_shared<base::async::Task<void>>(ulvi::KarvoApp::initialize())] { return t->isReady(); });
  }

  // Each scoped member follows the object it installs. Members are destroyed in reverse order, so
  // the installation is undone before the object goes.
  ulvi::FakePackageInfoSource package_{ulvi::PackageInfo{}};
  ulvi::ScopedPackageInfoSource scoped_{package_};
  ulvi::di::ServiceLocator locator_;
  ulvi::di::ScopedServiceLocator scopedLocator_{locator_};
};

TEST_F(KarvoScaffoldTest, FramesTheBodyWithTheInstalledTopBarDrawerAndBottomBar) {
  std::string title;
  int overlays = 0;
  registerChrome({
      .topBar =
          [&](const std::string& t, std::function<void()> openDrawer) {
            // The title arrives exactly as given to makeKarvoScaffold.
            title = t;
            auto* button = new Gtk::Button("menu");
            button->set_name("topbar_menu_button");
            button->signal_clicked().connect(openDrawer);
            return std::unique_ptr<Gtk::Widget>(button);
          },
      .drawer =
          [](std::function<void()> closeDrawer) {
            auto* button = new Gtk::Button("close");
            button->set_name("drawerClose");
            button->signal_clicked().connect(closeDrawer);
            return std::unique_ptr<Gtk::Widget>(button);
          },
      .showDebugOverlay = [&] { ++overlays; },
  });
  auto body = std::make_unique<Gtk::Label>("content");
  body->set_name("pageBody");
  auto frame = ui::makeKarvoScaffold(std::move(body), {.title = "kiosk.title", .backgroundClass = ""});

  EXPECT_EQ(title, "kiosk.title");
  auto& content = ui::test::find<Gtk::Label>(*frame, "pageBody");
  EXPECT_EQ(content.get_margin_top(), 16);
  EXPECT_EQ(content.get_margin_start(), 16);
  auto& drawer = ui::test::find<Gtk::Revealer>(*frame, "karvoScaffoldDrawer");
  EXPECT_FALSE(drawer.get_reveal_child());
  ui::test::find<Gtk::Button>(*frame, "topbar_menu_button").clicked();
  EXPECT_TRUE(drawer.get_reveal_child());
  ui::test::find<Gtk::Button>(*frame, "drawerClose").clicked();
  EXPECT_FALSE(drawer.get_reveal_child());
  // The menu button closes the drawer it opened, and so does a press on the page beside it (the scrim over
  // the page while the drawer is open), which reaches nothing below.
  auto& menu = ui::test::find<Gtk::Button>(*frame, "topbar_menu_button");
  auto& scrim = ui::test::find<Gtk::EventBox>(*frame, "karvoScaffoldScrim");
  // The scrim is visible just while the drawer is open, so a closed drawer leaves the page free to
  // take presses.
  EXPECT_FALSE(scrim.get_visible());
  menu.clicked();
  EXPECT_TRUE(drawer.get_reveal_child());
  EXPECT_TRUE(scrim.get_visible());
  menu.clicked();
  EXPECT_FALSE(drawer.get_reveal_child());
  EXPECT_FALSE(scrim.get_visible());
  menu.clicked();
  // The event is emitted straight on the scrim and not sent through the window, so just its type
  // and button are filled in. The handler's return value lands in handled, and TRUE stops the
  // press from going further.
  GdkEventButton press{};
  press.type = GDK_BUTTON_PRESS;
  press.button = 1;
  gboolean handled = FALSE;
  g_signal_emit_by_name(scrim.gobj(), "button-press-event", &press, &handled);
  EXPECT_TRUE(handled) << "the press went on to the page";
  EXPECT_FALSE(drawer.get_reveal_child());
  EXPECT_FALSE(scrim.get_visible());

  // Version and build are joined with a plus sign: "2.4.1" and "57" give "v2.4.1+57".
  EXPECT_EQ(ui::test::find<Gtk::Label>(*frame, "bottomBarVersion").get_text(), "v2.4.1+57");
  EXPECT_TRUE(frame->get_style_context()->has_class("karvo-scaffold"));
}

// The closed drawer shows nothing: its content is made after the page's first paint, or at once when the drawer is
// opened before that, and only once.
TEST_F(KarvoScaffoldTest, TheDrawersContentIsMadeAfterTheFirstPaintOrAtItsFirstOpening) {
  int made = 0;
  registerChrome({
      .topBar =
          [](const std::string&, std::function<void()> openDrawer) {
            auto* button = new Gtk::Button("menu");
            button->set_name("topbar_menu_button");
            button->signal_clicked().connect(openDrawer);
            return std::unique_ptr<Gtk::Widget>(button);
          },
      .drawer =
          [&](std::function<void()>) {
            ++made;
            auto* label = new Gtk::Label("entries");
            label->set_name("drawerEntries");
            return std::unique_ptr<Gtk::Widget>(label);
          },
  });
  {
    Gtk::Window window;
    auto frame = ui::makeKarvoScaffold(std::make_unique<Gtk::Label>("content"), {});
    window.add(*frame);
    window.show_all();
    // Showing the window has not painted it yet, so the drawer's callback must not have run.
    EXPECT_EQ(made, 0) << "made before the first frame";
    // The first paint comes once the X server has mapped the window: waited for, not assumed after one flush.
    ASSERT_TRUE(tevra::test::pumpGlib([&] { return made > 0; })) << "not made after the first paint";
    ui::test::flush();
    EXPECT_EQ(made, 1);
    auto& entries = ui::test::find<Gtk::Label>(*frame, "drawerEntries");
    EXPECT_TRUE(entries.get_visible()) << "shown as the frame's other parts are";
    EXPECT_FALSE(ui::test::find<Gtk::Revealer>(*frame, "karvoScaffoldDrawer").get_reveal_child());
    // The content exists by now, so opening the drawer must reuse it and leave made at 1.
    ui::test::find<Gtk::Button>(*frame, "topbar_menu_button").clicked();
    ui::test::flush();
    EXPECT_EQ(made, 1);
    // The unique_ptr owns the frame, so the window gives it up before either of them is destroyed.
    window.remove();
  }
  made = 0;
  // This frame is put in no window, so no paint can come and the opening alone has to make the
  // content.
  auto frame = ui::makeKarvoScaffold(std::make_unique<Gtk::Label>("content"), {});
  EXPECT_EQ(made, 0);
  ui::test::find<Gtk::Button>(*frame, "topbar_menu_button").clicked();
  EXPECT_EQ(made, 1) << "opened before any frame";
  EXPECT_TRUE(ui::test::find<Gtk::Revealer>(*frame, "karvoScaffoldDrawer").get_reveal_child());
  // The lookup is itself the check, since find throws when the key is missing.
  ui::test::find<Gtk::Label>(*frame, "drawerEntries");
}

// True when a key press on `window` reached the window's own late handler, that is when nothing on the
// way took it.
bool keyReachesWindow(Gtk::Window& window, guint keyval, GdkModifierType state) {
  bool reached = false;
  // The last argument, true, connects the handler after the window's default one, which passes the
  // key to the focused widget and its parents. The handler therefore runs just when none of them
  // took the key.
  auto seen = window.signal_key_press_event().connect(
      [&](GdkEventKey* e) {
        if (e->keyval == keyval) reached = true;
        return false;
      },
      true);
  ui::test::sendKey(window, keyval, state);
  // The handler refers to this function's locals, so it must not stay connected after the return.
  seen.disconnect();
  return reached;
}

TEST_F(KarvoScaffoldTest, ABackRequestIsRefused) {
  Gtk::Window window;
  auto body = std::make_unique<Gtk::Button>("focus");
  auto* focus = body.get();
  auto frame = ui::makeKarvoScaffold(std::move(body), {});
  window.add(*frame);
  window.show_all();
  // Keys go to the focused widget and up through its parents, so focus inside the body makes them
  // pass the frame.
  focus->grab_focus();
  ui::test::flush();
  // Alt+Left and the Back key are the two forms of a back request, and the frame has to take both.
  EXPECT_FALSE(keyReachesWindow(window, GDK_KEY_Left, GDK_MOD1_MASK));
  EXPECT_FALSE(keyReachesWindow(window, GDK_KEY_Back, GdkModifierType(0)));
  EXPECT_TRUE(keyReachesWindow(window, GDK_KEY_F12, GdkModifierType(0)));  // other keys pass
  window.remove();
}

TEST_F(KarvoScaffoldTest, TheBottomBarShowsTheVersionAloneForBuildZeroAndSevenTapsOpenTheOverlay) {
  // Replaces the build "57" from SetUp before the bar is made. With build "0" the text has no "+0"
  // at its end.
  loadPackage("2.4.1", "0");
  int overlays = 0;
  registerChrome({.showDebugOverlay = [&] { ++overlays; }});
  base::sys::FakeClock clock;
  // Puts the fake clock in place of the real one, so the gaps between the taps are exactly 1 s
  // however slowly the test runs.
  base::sys::ScopedClock scopedClock(clock);
  auto bar = ui::makeBottomBar();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*bar, "bottomBarVersion").get_text(), "v2.4.1");
  Gtk::Window window;
  window.add(*bar);
  window.show_all();
  ui::test::flush();
  auto& tapArea = ui::test::find<Gtk::EventBox>(*bar, "bottomBarVersionTapArea");
  for (int i = 0; i < 7; ++i) {
    ui::test::press(tapArea);
    clock.advance(1s);
  }
  // The seventh tap opens the overlay, and it does so once.
  EXPECT_EQ(overlays, 1);
  window.remove();
}

TEST_F(KarvoScaffoldTest, TheBottomBarIsEmptyWithoutPackageInformation) {
  // Undoes the loading in SetUp. The bar is still made as a container, but it has no children.
  ulvi::KarvoApp::resetForTesting();
  auto bar = ui::makeBottomBar();
  EXPECT_TRUE(dynamic_cast<Gtk::Container&>(*bar).get_children().empty());
}

}  // namespace
