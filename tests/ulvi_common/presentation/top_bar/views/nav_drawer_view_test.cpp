// The navigation drawer and its volume row on the display: widths, rows per section, a tap, and the row
// against a scripted `amixer` stand-in.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scale.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/async/manual_scheduler.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/navDrawer/karvo_nav_drawer.h"
#include "ulvi_common/presentation/navDrawer/kiosk_volume_control.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_configuration.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/services/kiosk/audio_player.h"
#include "ulvi_common/services/route_permissions.h"

namespace ulvi {
namespace {

using ui::test::find;
using ui::test::findAll;

// A folder whose `amixer` logs its argv and answers for card 0's Master with `answer`.
struct Mixer {
  // The answer is spliced into the script as printf's format, so a percent sign has to arrive as
  // %% and a line break as a backslash and n. It sits inside single quotes there, so it cannot
  // hold one itself. An empty answer prints a bare newline and still exits 0.
  explicit Mixer(const std::string& answer)
      : dir(std::filesystem::temp_directory_path() /
            ("amixer-view-" + std::to_string(::getpid()) + "-" + std::to_string(++count))) {
    // An ofstream creates no folders, so this comes before the script is written.
    std::filesystem::create_directories(dir);
    const auto path = dir / "amixer";
    // Each call's line is written at once: a test polling the log must never read half a line.
    std::ofstream(path)
        << "#!/bin/sh\nline=''\nfor a in \"$@\"; do line=\"$line[$a]\"; done\nprintf '%s\\n' \"$line\" >> '"
        << (dir / "log").string() << "'\ncase \"$*\" in\n"
        << "  \"-c 0 sget Master\") printf '" << answer << "\\n';;\n"
        << "  \"-c 0 set Master \"*) exit 0;;\n  *) exit 1;;\nesac\n";
    // The stream above is a temporary that closes at its semicolon, so the script is complete on
    // disk before it becomes executable and is run.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // A stand-in still running from an earlier row may be writing its log while the folder goes: that race is
  // no test's concern, so the removal never throws.
  ~Mixer() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // A log that does not exist yet reads as no lines, so a test can poll from before the first
  // call.
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(dir / "log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The runner starts the script as a real process, whose result only real time and a turning GLib
  // loop can bring, while the row's own timing follows the manual scheduler. The scheduler is
  // passed as a bare pointer, so it must outlive whatever is built from these options.
  KioskVolumeModel::Options options(base::async::Scheduler& s) const {
    KioskVolumeModel::Options o;
    o.runner = std::make_shared<base::sys::GioProcessRunner>();
    o.amixerPath = (dir / "amixer").string();
    o.scheduler = &s;
    o.makePlayer = [] { return nullptr; };
    return o;
  }
  static inline int count = 0;  // a folder per stand-in: rows of earlier tests may still be detecting
  std::filesystem::path dir;
};

// Puts a widget in a window and turns the loop until it is mapped. The wait's result is dropped,
// so a widget that never maps fails in the test's own checks. The tests declare it after the
// widget, so the window is destroyed first.
struct Shown {
  explicit Shown(Gtk::Widget& w, int width = 1280) {
    window.set_default_size(width, 700);
    window.add(w);
    window.show_all();
    (void)tevra::test::pumpGlib([&] { return w.get_mapped(); });
  }
  Gtk::Window window;
};

// A desktop drawer without an edition, over the mixer's volume; each test sets what it looks at.
NavDrawerOptions desktopOptions(Mixer& mixer, base::async::ManualScheduler& s, double windowWidth) {
  NavDrawerOptions o;
  // A width of 0 leaves the drawer to follow the window it is in.
  o.windowWidth = windowWidth;
  o.volume = mixer.options(s);
  o.isLinuxKiosk = [] { return false; };
  o.currentApp = [] { return nullptr; };
  return o;
}

// 230.4 is 18% of 1280 and 375 is 75% of 500. The size request holds whole pixels, so 230.4 is
// expected there as 230.
TEST(NavDrawerView, WidthsPerWindow) {
  for (auto [window, width] : std::vector<std::pair<double, double>>{{1280, 230.4}, {800, 280}, {500, 375}}) {
    EXPECT_DOUBLE_EQ(navDrawerWidth(window), width);
    // Everything is built anew for each width. The declaration order matters: the drawer goes
    // before the store, the mixer and the scheduler it was given.
    base::async::ManualScheduler s;
    base::async::ScopedScheduler installed(s);
    Mixer mixer("");
    NavDrawerStore store;
    auto drawer = makeKarvoNavDrawer(store, desktopOptions(mixer, s, window));
    int w = 0, h = 0;
    // The drawer is never shown here and so has no allocation; the requested size is what can be
    // read.
    drawer->get_size_request(w, h);
    EXPECT_EQ(w, static_cast<int>(width));
  }
}

TEST(NavDrawerView, ItsWidthFollowsTheWindowsWhenNoneIsGiven) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler installed(s);
  Mixer mixer("");
  NavDrawerStore store;
  auto drawer = makeKarvoNavDrawer(store, desktopOptions(mixer, s, 0));
  // Read again on each poll, because the request changes only once the loop has delivered the
  // window's new size. At 1920 the 18% share is 345.6, requested as 345.
  auto requested = [&] {
    int w = 0, h = 0;
    drawer->get_size_request(w, h);
    return w;
  };
  Shown shown(*drawer, 1920);
  EXPECT_TRUE(tevra::test::pumpGlib([&] { return requested() == 345; })) << requested();
  shown.window.resize(800, 700);
  EXPECT_TRUE(tevra::test::pumpGlib([&] { return requested() == 280; })) << requested();
}

TEST(NavDrawerView, RowsPerSectionAndATap) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler installed(s);
  Mixer mixer("");
  NavDrawerStore store;
  configureKioskDrawer(store);
  // A role of 3 without the administrator flag must give the insights section but no
  // administration section, which the empty lookup below checks.
  configureInsightsDrawer(store, {.role = "3", .organization = nullptr, .isKarvoAdmin = false});
  std::vector<std::string> calls;
  // The options are adjusted in a lambda called on the spot. Its callbacks hold `calls` by
  // reference, so that vector is declared before the drawer.
  auto drawer = makeKarvoNavDrawer(store, [&] {
    auto o = desktopOptions(mixer, s, 1280);
    // The query string must not keep the location from matching its entry.
    o.currentLocation = [] { return std::string("/insights/statistics?x=1"); };
    o.navigate = [&](const std::string& l) { calls.push_back("go " + l); };
    o.closeDrawer = [&] { calls.push_back("close"); };
    return o;
  }());
  Shown shown(*drawer);
  EXPECT_EQ(store.selectedCategoryType(), NavDrawerCategoryType::statistics);  // from the location
  EXPECT_EQ(findAll(*drawer, "nav_drawer_section_insights.page.title.insights").size(), 1u);
  EXPECT_TRUE(
      find<Gtk::Button>(*drawer, "nav_drawer_item_/insights/statistics").get_style_context()->has_class("selected"));
  EXPECT_TRUE(findAll(*drawer, "nav_drawer_section_admin.page.title.administration").empty());
  find<Gtk::Button>(*drawer, "nav_drawer_item_/kiosk").clicked();
  // The order is part of the check: the drawer closes before the navigation starts.
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "go /kiosk"}));
  EXPECT_EQ(store.selectedCategoryType(), NavDrawerCategoryType::kiosk);
  EXPECT_TRUE(find<Gtk::Button>(*drawer, "nav_drawer_item_/kiosk").get_style_context()->has_class("selected"));
  EXPECT_TRUE(findAll(*drawer, "nav_drawer_api_status").empty());  // no edition: no status block
}

// The page a tap opens replaces the one the drawer is in: the drawer is destroyed inside its own tap.
TEST(NavDrawerView, ATapThatReplacesThePageTheDrawerIsInStillSelectsTheEntry) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler installed(s);
  Mixer mixer("");
  NavDrawerStore store;
  configureKioskDrawer(store);
  configureInsightsDrawer(store, {.role = "3", .organization = nullptr, .isKarvoAdmin = false});
  Gtk::Window window;
  // The navigate callback captures this variable by reference and reads it only at the tap, so it
  // may still be null while the drawer is being made.
  Gtk::Widget* drawer = nullptr;
  auto made = makeKarvoNavDrawer(store, [&] {
    auto o = desktopOptions(mixer, s, 1280);
    o.currentLocation = [] { return std::string("/kiosk"); };
    o.navigate = [&](const std::string&) { delete drawer; };
    return o;
  }());
  // Ownership leaves the unique_ptr because the callback deletes the drawer; keeping both would
  // delete it twice.
  drawer = made.release();
  window.add(*drawer);
  window.show_all();
  find<Gtk::Button>(*drawer, "nav_drawer_item_/insights/statistics").clicked();
  // Only the store may be asked now, since `drawer` points at a deleted widget.
  EXPECT_EQ(store.selectedCategoryType(), NavDrawerCategoryType::statistics);
}

TEST(KioskVolumeView, ShowsTheDetectedVolumeAndSetsTheReleasedValue) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler installed(s);
  // After printf the row reads "31 [48%] [on]" on the second line; the percentage is shown, not
  // the raw 31.
  Mixer mixer("Simple mixer control Master\\n  Mono: Playback 31 [48%%] [on]");
  auto row = makeKioskVolumeControl(mixer.options(s));
  Shown shown(*row);
  auto& value = find<Gtk::Label>(*row, "kiosk_volume_value");
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return value.get_text() == "48%"; })) << value.get_text().raw();
  find<Gtk::Button>(*row, "kiosk_volume_row").clicked();
  EXPECT_TRUE(
      dynamic_cast<Gtk::Revealer*>(find<Gtk::Scale>(*row, "kiosk_volume_slider").get_parent())->get_reveal_child());
  find<Gtk::Scale>(*row, "kiosk_volume_slider").set_value(75);
  // The label follows the slider at once, before the clock has moved or any command has been
  // awaited.
  EXPECT_EQ(value.get_text(), "75%");
  // The manual clock stands still until moved, so a delay before the write can elapse only here.
  s.advance(std::chrono::milliseconds(120));
  // Two lines are the detecting sget and a single set. The brackets in the log show that each
  // argument arrived separately.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return mixer.log().size() == 2; }));
  EXPECT_EQ(mixer.log().back(), "[-c][0][set][Master][75%][unmute]");
}

TEST(KioskVolumeView, AnUnreadableAnswerKeepsFiftyPercent) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler installed(s);
  // The answer has a percent sign but no digits before it, so there is no number to take and the
  // row stays at 50%.
  Mixer mixer("Playback [on] no percentage here %%");
  auto row = makeKioskVolumeControl(mixer.options(s));
  Shown shown(*row);
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return mixer.log().size() == 1; }));
  ui::test::flush();
  EXPECT_EQ(find<Gtk::Label>(*row, "kiosk_volume_value").get_text(), "50%");
}

}  // namespace
}  // namespace ulvi
