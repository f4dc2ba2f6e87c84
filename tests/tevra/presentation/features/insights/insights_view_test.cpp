// The insights area's shared views on the display, over the real alert and fleet stores on virtual time: the
// alert-sync chip as the totals arrive, its hidden three-tap gesture, the call-log dialog and its "Copier", the
// toolbar's download control, and a download written into a temporary HOME through the overlay's snack bars.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/insights/alert_excel_downloader.h"
#include "tevra/presentation/features/insights/call_log_dialog.h"
#include "tevra/presentation/features/insights/custom_table_row.h"
#include "tevra/presentation/features/insights/date_time_alert_row.h"
#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace tevra::insights {
namespace {

using ulvi::test::A;

// Keeps each copied text in order, so a test can check both how many copies were made and the
// exact string.
struct FakeClipboard final : ui::Clipboard {
  void setText(const std::string& t) override { texts.push_back(t); }
  std::vector<std::string> texts;
};

// Goes by widget name, so the views' names are part of what these tests pin down. Where a view
// shows a translated text, the expected string is the translation key itself, such as
// "common.counting".
std::string labelText(Gtk::Widget& root, std::string_view key) {
  return ui::test::find<Gtk::Label>(root, key).get_text();
}

// The members' order matters: the host is built from the panel and the world's scheduler, so both
// are declared before it and outlive it.
struct InsightsViewTest : ::testing::Test {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, world.scheduler);
  int callLogOpened = 0;

  // The host is owned here and not by the window, so it is taken out of its parent before it is
  // destroyed.
  ~InsightsViewTest() override {
    window.remove();
    host.reset();
  }

  LoadingProgressServices progressServices() {
    LoadingProgressServices s;
    s.alerts = world.alerts;
    // Counts the calls in place of opening a dialog, so a gesture that fires twice would show as
    // 2.
    s.openCallLog = [this](Gtk::Widget&) { ++callLogOpened; };
    s.scheduler = &world.scheduler;
    return s;
  }
  // The reference is taken before the move, since `page` is empty afterwards. The host joins the
  // window only on the first call, so a later call in the same test swaps the content inside the
  // same host.
  Gtk::Widget& showPage(std::unique_ptr<Gtk::Widget> page) {
    auto& raw = *page;
    host->setContent(std::move(page));
    if (!host->get_parent()) window.add(*host);
    window.set_default_size(1280, 800);
    window.show_all();
    ui::test::flush();
    return raw;
  }
  // Hands a press straight to the widget, with no release after it and no pointer involved. Its
  // handlers have run by the time this returns. The event's window stays null for a widget that
  // has none yet.
  void press(Gtk::Widget& w) {
    GdkEventButton e{};
    e.type = GDK_BUTTON_PRESS;
    e.button = 1;
    e.window = w.get_window() ? w.get_window()->gobj() : nullptr;
    w.event(reinterpret_cast<GdkEvent*>(&e));
  }
};

TEST_F(InsightsViewTest, TheChipCountsTowardsTheAnnouncedTotalThenShowsTheEvents) {
  world.alerts->setLoadingState(true);
  // A progress value alone gives no figures: until a total is announced the chip shows only the
  // counting text.
  world.alerts->setLoadingProgress(0.1);
  auto& chip = showPage(makeLoadingProgressBar(progressServices()));
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(chip, "loadingProgressLoading").get_visible());
  EXPECT_EQ(labelText(chip, "loadingProgressText"), "common.counting");

  world.alerts->setTotalAlertsExpected("https://lg", 3000, "care");
  world.alerts->setTotalAlertsReceived("https://lg", 1200, "care");
  // 1200 of 3000 is 0.4, shown as 40% in the text and as the same fraction on the line. Nothing is
  // flushed in between, so the chip has to follow the store at once.
  EXPECT_EQ(labelText(chip, "loadingProgressText"), "1200/3000 (40%)");
  EXPECT_DOUBLE_EQ(ui::test::find<Gtk::ProgressBar>(chip, "loadingProgressLine").get_fraction(), 0.4);

  // More alerts than announced, 3100 of 3000, must end the loading view and not show over 100%.
  // The test never sets the loading state back itself.
  world.alerts->setTotalAlertsReceived("https://lg", 3100, "care");
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(chip, "loadingProgressDone").get_visible());
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(chip, "loadingProgressLoading").get_visible());
  EXPECT_EQ(labelText(chip, "loadingProgressDoneText"), "tevra.events_loaded");
  EXPECT_FALSE(chip.get_has_tooltip());  // no administrator: no tooltip

  // Three quick presses open the call log once, 450 ms after the last.
  for (int i = 0; i < 3; ++i) {
    press(chip);
    world.scheduler.advance(base::async::Millis(100));
  }
  // The presses fall at 0, 100 and 200 ms and the clock now stands at 300, only 100 ms after the
  // last one. The third press must not open the log by itself.
  EXPECT_EQ(callLogOpened, 0);
  world.scheduler.advance(base::async::Millis(350));
  EXPECT_EQ(callLogOpened, 1);
}

TEST_F(InsightsViewTest, TheCallLogFollowsTheLogAndCopiesItsTextForm) {
  ulvi::sp::AlertCallLog log;
  FakeClipboard clipboard;
  // Held open on purpose, so the view can be checked while the probe is still under way and
  // completed later by hand.
  base::async::Completer<std::vector<ulvi::api::WhoamiResult>> probe;
  CallLogServices s;
  s.log = &log;
  s.clipboard = &clipboard;
  // The flag is what turns into "migrée/ULVICore" in the first line of the copied text.
  s.organization = [] { return std::pair<std::string, bool>{"care", true}; };
  s.backends = {{"ULVICore Logistic", "https://lg"}};
  // The captured completer shares its state with the local one, which is how completing that one
  // below answers the view. A coroutine lambda reads its captures from the lambda object, so that
  // object must live until the body has taken the future.
  s.probe = [probe]() -> base::async::Task<std::vector<ulvi::api::WhoamiResult>> { co_return co_await probe.future(); };
  int closed = 0;
  auto& view = showPage(makeCallLogView(s, [&] { ++closed; }));

  EXPECT_EQ(ui::test::findAll(view, "callLogWhoamiProgress").size(), 1u);
  EXPECT_EQ(ui::test::findAll(view, "callLogEmpty").size(), 1u);
  EXPECT_EQ(labelText(view, "callLogFooter"), "0/100 appels");

  ulvi::sp::AlertCallRecord r;
  r.baseUrl = "https://lg";
  r.endpoint = "https://lg/report/ng_alerts";
  r.statusCode = 200;
  r.alertCount = 300;
  r.totalCount = 1250;
  log.record(r);
  ui::test::flush();
  EXPECT_EQ(ui::test::findAll(view, "callLogEntry").size(), 1u);
  EXPECT_EQ(ui::test::findAll(view, "callLogEmpty").size(), 0u);

  // One answer with a token and one without. The first is copied as status and user, the second as
  // "pas de JWT" and its error, its status 0 left out. Both get a row although only one backend is
  // configured: the rows follow the probe's answer.
  probe.complete(std::vector<ulvi::api::WhoamiResult>{{"ULVICore Logistic", true, 200, std::string("nurse"), {}},
                                                      {"OpenAPI", false, 0, {}, std::string("no url")}});
  ui::test::flush();
  EXPECT_EQ(ui::test::findAll(view, "callLogWhoamiRow").size(), 2u);
  EXPECT_EQ(labelText(view, "callLogFooter"), "1/100 appels");

  ui::test::find<Gtk::Button>(view, "callLogCopyButton").clicked();
  ASSERT_EQ(clipboard.texts.size(), 1u);
  // Only the head of the text is pinned; the part about the recorded call may change without
  // breaking this.
  EXPECT_TRUE(
      clipboard.texts[0].starts_with("Org: care (migrée/ULVICore)\n--- whoami par API ---\n"
                                     "ULVICore Logistic: 200 — nurse\nOpenAPI: pas de JWT — no url\n"))
      << clipboard.texts[0];
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_EQ(labelText(*host->snackBar(), "snackBarMessage"), "insights.call_log.copied");
  ui::test::find<Gtk::Button>(view, "callLogCloseButton").clicked();
  EXPECT_EQ(closed, 1);
}

TEST_F(InsightsViewTest, SharedRowsAndAButtonWithoutActionIsInsensitive) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The null action is the case under test: the button must come out insensitive.
  auto* idle = ui::tevraButton("idleButton", "tevra.download", "assets/icons/v2/download.svg", nullptr);
  box->pack_start(*idle);
  box->pack_start(*dateTimeAlertRow("01.03.2025", "14:05:09", "Fall"));
  box->pack_start(*customTableRow("alertRow", {Gtk::make_managed<Gtk::Label>("a"), Gtk::make_managed<Gtk::Label>("b")},
                                  {.backgroundClass = "alert-row", .cornerRadius = 12}));
  auto page = std::make_unique<Gtk::Box>();
  page->pack_start(*box);
  auto& root = showPage(std::move(page));
  EXPECT_FALSE(idle->get_sensitive());
  EXPECT_EQ(labelText(root, "dateTimeAlertTime"), "14:05:09");
  auto& row = ui::test::find<Gtk::Box>(root, "alertRow");
  // Two cells give exactly two children, so the row adds no widgets of its own between them.
  EXPECT_EQ(row.get_children().size(), 2u);
  EXPECT_TRUE(row.get_style_context()->has_class("radius-12"));
  // Every alert type's icon of the display record is in the resources.
  for (auto type : {ulvi::AlertType::unknown, ulvi::AlertType::orientationChange, ulvi::AlertType::bedExit,
                    ulvi::AlertType::fall, ulvi::AlertType::longTermMissing, ulvi::AlertType::noBedReturn})
    EXPECT_TRUE(ui::CachedSvgIcons::exists(alertTypeIconPath(type))) << alertTypeIconPath(type);
}

// Points the machine's home at a temporary directory for the life of the fixture, so an export
// cannot write into the real one. Each member uses the one before it, so their order must stay.
struct DownloadTest : InsightsViewTest {
  ulvi::file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  base::sys::ScopedMachinePaths scopedPaths{paths};

  std::unique_ptr<Gtk::Widget> toolbar(double width, bool kiosk = false) {
    EventsToolbarServices s;
    s.alerts = world.alerts;
    s.width = width;
    s.isLinuxKiosk = kiosk;
    s.progress = [this] { return progressServices(); };
    // Answers as a dialog the user dismissed, so a file found in Downloads did not come from a
    // location chosen there.
    s.saveDialog = [](Gtk::Widget&) {
      return std::make_shared<ulvi::file_export::test::FakeSaveDialog>(ulvi::file_export::test::dismissed());
    };
    return makeEventsToolbar(std::move(s));
  }
};

TEST_F(DownloadTest, TheDownloadControlExportsTheListedAlertsWithBlueThenGreenMessages) {
  std::filesystem::create_directory(home.path / "Downloads");
  world.alerts->updateAlertsFromSP({ulvi::test::AlertWorld::alert(A{.id = "al-1", .at = world.clock.now()})});
  world.settle();
  auto& bar = showPage(toolbar(1280));
  auto& button = ui::test::find<Gtk::Button>(bar, "eventsDownloadButton");
  EXPECT_TRUE(button.get_visible());
  EXPECT_TRUE(button.get_style_context()->has_class("tevra-button"));
  button.clicked();
  // The export runs as tasks on the manual scheduler, so it is pumped until the first message
  // appears. The file is expected to be complete by then, as it is read right after.
  ASSERT_TRUE(test::pumpManual(world.scheduler, [&] { return host->snackBar() != nullptr; }));
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("info"));
  const auto files = ulvi::file_export::test::entriesOf(home.path / "Downloads");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("ulvi_live_report_")) << files[0];
  // Row 2 is the single listed alert and column H its id; moving the export's columns breaks this.
  EXPECT_EQ(ulvi::file_export::test::readWorkbook(home.path / "Downloads" / files[0]).cells.at("H2"), "al-1");
  world.scheduler.advance(std::chrono::seconds(5));
  // Asked for again because the green message takes the place of the blue one after the wait.
  ASSERT_NE(host->snackBar(), nullptr);
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("success"));
}

TEST_F(DownloadTest, NoDownloadControlOnAKioskAndAnIconButtonWhenNarrow) {
  auto& kiosk = showPage(toolbar(1280, true));
  // The control is still built on a kiosk, only not visible, so the lookup by name succeeds. The
  // width is the wide one, which leaves the kiosk flag as the sole cause.
  EXPECT_FALSE(ui::test::find<Gtk::Button>(kiosk, "eventsDownloadButton").get_visible());
  auto& narrow = showPage(toolbar(399));
  auto& icon = ui::test::find<Gtk::Button>(narrow, "eventsDownloadButton");
  EXPECT_TRUE(icon.get_visible());
  // The narrow form carries its label as a tooltip, so the action keeps a name.
  EXPECT_EQ(icon.get_tooltip_text(), "tevra.download");
}

}  // namespace
}  // namespace tevra::insights
