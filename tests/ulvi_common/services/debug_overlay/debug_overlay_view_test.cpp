// The debug overlay on a real window over an overlay host: the service, the frame's tabs by role, the General
// tab's kiosk actions with a scripted tevractl, the Database tab's reload, on virtual time.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_service.h"
#include "ulvi_common/services/debug_overlay/kiosk_reset_dialog.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/auth_performance_profiler.h"

namespace ulvi::debug_overlay {
namespace {

namespace fs = std::filesystem;
using base::json::Json;
using base::sys::FakeProcessRunner;

// Stands in for the desktop clipboard and keeps the last text copied, which the tests read back
// from the field.
struct FakeClipboard final : ui::Clipboard {
  std::string text;
  void setText(const std::string& t) override { text = t; }
};

// Only the role varies. The tests here pass 5, with which the Database and Profiling tabs are
// shown.
std::shared_ptr<User> userWith(std::int64_t role) {
  return std::make_shared<User>(User::fromJson(Json{{"username", "support"}, {"role", role}}));
}

// The tests change the members below, such as the user, the kiosk flag or the package information,
// and the overlay sees the new values through callbacks that read them when called.
class DebugOverlayViewTest : public ::testing::Test {
 protected:
  DebugOverlayViewTest() {
    tevractl_ = root_ / "tevractl";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // mode changes. Commands are answered by the fake runner, so the script's content does not
    // matter.
    std::ofstream(tevractl_) << "#!/bin/sh\n";
    fs::permissions(tevractl_, fs::perms(0755));
    window_.set_default_size(1280, 800);
    host_->setContent(std::make_unique<Gtk::Label>("below"));
    window_.add(*host_);
    window_.show_all();
    // The callbacks capture this, so the destructor has to replace them before the members go.
    service().setSources([this] {
      DebugOverlaySources s;
      // Reads the observable on each call instead of handing over a fixed user; a login or logout
      // during a test then changes the tabs of an overlay that is already open.
      s.user = [this] { return user_.get(); };
      s.isLoggedIn = [this] { return user_.get() != nullptr; };
      s.isLinuxKiosk = [this] { return kiosk_; };
      s.packageInfo = [this] { return package_; };
      s.runner = runner_;
      s.tevractl = tevractl_.string();
      // A copy of the callback set above, so it has to come after that assignment.
      s.access.user = s.user;
      s.access.paths = &paths_;
      // Files that a test creates belong to the user running it, so that uid is the owner to
      // expect for the marker file.
      s.access.expectedOwner = static_cast<std::uint32_t>(::geteuid());
      // Counts the loads, which shows when the Database tab is built. The captured this lives in
      // the lambda object and not in the coroutine, so the stored callback must outlive a running
      // load.
      s.fleetCacheStats = [this]() -> base::async::Task<Json> {
        ++statLoads_;
        co_return Json{{"error", "Utilisateur non connecté"}};
      };
      s.clearAlertCaches = []() -> base::async::Task<void> { co_return; };
      s.profiler = &profiler_;
      // Null in the tests that do not create the service.
      s.networkMetrics = [this] { return network_.get(); };
      return s;
    });
  }
  // The previous clipboard is put back while clipboard_ still exists, since the current one is
  // held by address. The directory is removed with an error code, so a failed removal cannot throw
  // out of the destructor.
  ~DebugOverlayViewTest() override {
    service().hideDebugOverlay();
    service().setSources({});
    ui::Clipboard::setCurrent(previousClipboard_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static ModularDebugOverlayService& service() { return ModularDebugOverlayService::instance(); }
  Gtk::Widget& overlay() { return ui::test::find<Gtk::Widget>(*host_, "debugOverlay"); }
  // The button can be found even when its tab is not offered, so the answer comes from the
  // visibility of the widget around it.
  bool tabShown(const char* title) {
    auto& button = ui::test::find<Gtk::Button>(overlay(), std::string("debugOverlayTab") + title);
    return button.get_parent() && button.get_parent()->get_visible();
  }
  // Gives the widget name of the selected body, such as "generalTab", or an empty string if the
  // stack shows no child.
  std::string shownTab() {
    auto* child = ui::test::find<Gtk::Stack>(overlay(), "debugOverlayContent").get_visible_child();
    return child ? child->get_name() : "";
  }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and gives each fixture its
  // own directory. Static because it runs as a member initialiser, before the fixture is fully
  // built.
  static fs::path makeRoot() {
    std::string tmpl = (fs::path(::testing::TempDir()) / "tevra-overlay-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
  }
  fs::path root_ = makeRoot();
  fs::path tevractl_;
  // Built from root_, so it must stay below it: members are initialised in the order of their
  // declaration. Machine paths then resolve inside the temporary directory.
  base::sys::MachinePaths paths_{root_};
  ui::PanelController panel_;
  Gtk::Window window_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  base::rx::Observable<std::shared_ptr<User>> user_{nullptr};
  bool kiosk_ = false;
  std::optional<PackageInfo> package_;
  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  int statLoads_ = 0;
  AuthPerformanceProfiler profiler_;
  std::unique_ptr<NetworkMetricsService> network_;
  FakeClipboard clipboard_;
  // Installs the fake and keeps the former clipboard for the destructor. It takes the address of
  // clipboard_, which is declared just above.
  ui::Clipboard* previousClipboard_ = ui::Clipboard::setCurrent(&clipboard_);
};

TEST_F(DebugOverlayViewTest, OneOverlayAtATimeAndTheBaseTabsForNobody) {
  // The first call passes the content under the host and the second the host itself. Both must
  // lead to the same single overlay.
  service().showDebugOverlay(*host_->content());
  service().showDebugOverlay(*host_);
  EXPECT_EQ(host_->layerCount(), 1);
  EXPECT_TRUE(tabShown("General"));
  EXPECT_TRUE(tabShown("System"));
  EXPECT_FALSE(tabShown("Database"));
  EXPECT_FALSE(tabShown("Profiling"));
  EXPECT_EQ(shownTab(), "generalTab");
  // The Database tab is not offered to nobody, so its statistics are not loaded either.
  EXPECT_EQ(statLoads_, 0);
  // No package information: the footer says so.
  EXPECT_EQ(ui::test::find<Gtk::Label>(overlay(), "debugOverlayBuild").get_text(), "Build: N/A | Version: N/A");
  // A desktop machine has no kiosk actions.
  EXPECT_TRUE(ui::test::findAll(overlay(), "kioskActionsSection").empty());

  ui::test::find<Gtk::Button>(overlay(), "debugOverlayClose").clicked();
  EXPECT_FALSE(service().isVisible());
  scheduler_.advance(base::async::Millis(0));  // the host drops a closed layer on its next turn
  EXPECT_EQ(host_->layerCount(), 0);
  // Hiding an overlay that is already closed must change nothing.
  service().hideDebugOverlay();
  EXPECT_EQ(host_->layerCount(), 0);
}

TEST_F(DebugOverlayViewTest, TheKioskResetAndSecurityTabsAreEveryonesButTheirControlsNeedAccess) {
  service().showDebugOverlay(*host_);
  EXPECT_TRUE(tabShown("Security"));
  // The widget name contains the tab's title as it is, space included.
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayTabKiosk Reset").clicked();
  EXPECT_EQ(shownTab(), "kioskResetTab");
  EXPECT_FALSE(ui::test::find<Gtk::Button>(overlay(), "kioskResetButton").get_sensitive());
  // This button is found although the Kiosk Reset tab is the selected one: the bodies of the other
  // tabs exist too, and only the stack hides them.
  EXPECT_FALSE(ui::test::find<Gtk::Button>(overlay(), "securityClearUsersButton").get_sensitive());
  service().hideDebugOverlay();
}

TEST_F(DebugOverlayViewTest, TheKioskResetDialogWithoutKioskAccountShowsTheErrorAndCloses) {
  // The empty second argument provides no kiosk account, which is what makes the confirmed reset
  // fail.
  auto dialog = showKioskResetDialog(*host_, {});
  ui::test::flush();
  EXPECT_EQ(host_->dialogCount(), 1);
  ui::test::find<Gtk::Button>(*host_, "kioskResetConfirm").clicked();
  // Runs the confirmed reset to its end on virtual time; the flush then lets the window take up
  // the changed dialog.
  scheduler_.runUntilIdle();
  ui::test::flush();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*host_, "kioskResetError").get_text(), "Exception: No kiosk user found");
  // After the failure the confirm button is gone, so the reset cannot be started again from this
  // dialog; closing is what remains.
  EXPECT_TRUE(ui::test::findAll(*host_, "kioskResetConfirm").empty());
  ui::test::find<Gtk::Button>(*host_, "kioskResetClose").clicked();
  scheduler_.runUntilIdle();
  // The result is ready once the dialog has been closed and the scheduler has run.
  EXPECT_TRUE(dialog.isReady());
}

TEST_F(DebugOverlayViewTest, ReopeningStartsAtGeneralAndReloadsTheDatabaseTab) {
  // Set before the overlay opens, so the administrator tabs are there from the start.
  user_.set(userWith(5));
  package_ = PackageInfo{"Tevra", "com.karvo.tevra", "3.4.0", "120"};
  service().showDebugOverlay(*host_);
  EXPECT_TRUE(tabShown("Database"));
  EXPECT_TRUE(tabShown("Profiling"));
  EXPECT_EQ(statLoads_, 1);  // every body is built at the opening
  EXPECT_EQ(ui::test::find<Gtk::Label>(overlay(), "debugOverlayBuild").get_text(), "Build: 120 | Version: 3.4.0");
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayTabDatabase").clicked();
  EXPECT_EQ(shownTab(), "databaseTab");
  ui::test::find<Gtk::Button>(overlay(), "databaseCopyButton").clicked();
  // A search from position 0 that returns 0 means the text starts with this heading. The field
  // must show exactly what was copied.
  EXPECT_EQ(clipboard_.text.rfind("=== DATABASE/BOXSTORE STATISTICS ===", 0), 0u);
  EXPECT_EQ(ui::test::find<Gtk::TextView>(overlay(), "databaseResultsField").get_buffer()->get_text(), clipboard_.text);

  // A logout while an administrator tab is selected: back to General, the Database tab gone.
  user_.set(nullptr);
  // Checked without a scheduler turn: the tabs follow the user as soon as the observable changes.
  EXPECT_FALSE(tabShown("Database"));
  EXPECT_EQ(shownTab(), "generalTab");
  EXPECT_TRUE(ui::test::findAll(overlay(), "databaseTab").empty());
  user_.set(userWith(5));
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayTabDatabase").clicked();

  // Closed and opened again at once (before the host dropped the old layer): one fresh overlay.
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayClose").clicked();
  // Counted again here because logging back in may have loaded the statistics too; only the load
  // caused by the reopening is of interest.
  const int before = statLoads_;
  service().showDebugOverlay(*host_);
  scheduler_.advance(base::async::Millis(0));
  EXPECT_EQ(host_->layerCount(), 1);
  EXPECT_TRUE(service().isVisible());
  EXPECT_EQ(shownTab(), "generalTab");
  EXPECT_EQ(statLoads_, before + 1);
}

TEST_F(DebugOverlayViewTest, KioskActionsSwitchToStagingOnlyWithAccess) {
  // Set before the overlay opens, since the kiosk section is missing on other machines.
  kiosk_ = true;
  service().showDebugOverlay(*host_);
  auto& env = ui::test::find<Gtk::Button>(overlay(), "environmentButton");
  auto& upgrade = ui::test::find<Gtk::Button>(overlay(), "forceUpgradeButton");
  // Nobody logged in and no debug marker: shown, but disabled with the reason.
  EXPECT_FALSE(env.get_sensitive());
  EXPECT_FALSE(upgrade.get_sensitive());
  EXPECT_FALSE(env.get_tooltip_text().empty());
  service().hideDebugOverlay();
  // Lets the host drop the closed layer, so the lookups below find only the new overlay's widgets.
  scheduler_.advance(base::async::Millis(0));

  // A trusted marker opens the controls.
  fs::create_directories(root_ / "root");
  std::ofstream(root_ / "root/.karvo_debug") << "";
  // The file's owner is the uid that the sources expect, and mode 0644 lets nobody but that owner
  // write to it.
  fs::permissions(root_ / "root/.karvo_debug", fs::perms(0644));
  // The answer is registered for this exact command line and has to be in place before the click.
  runner_->respond({tevractl_.string(), "enable-staging"}, FakeProcessRunner::ok());
  service().showDebugOverlay(*host_);
  // A new lookup, as env refers to a button of the overlay closed above.
  auto& button = ui::test::find<Gtk::Button>(overlay(), "environmentButton");
  ASSERT_TRUE(button.get_sensitive());
  EXPECT_EQ(button.get_accessible()->get_name(), "Switch to Staging");
  button.clicked();
  // Waits until the command has reached the runner instead of guessing a time; the extra
  // millisecond lets its result come back to the overlay.
  tevra::test::pumpManual(scheduler_, [&] { return !runner_->calls().empty(); });
  scheduler_.advance(base::async::Millis(1));
  // Looked up again in case the section was rebuilt after the switch. The action now offers the
  // way back.
  EXPECT_EQ(ui::test::find<Gtk::Button>(overlay(), "environmentButton").get_accessible()->get_name(),
            "Switch to Production");
  auto& output = ui::test::find<Gtk::Label>(overlay(), "commandOutput");
  EXPECT_TRUE(output.get_visible());
  EXPECT_EQ(output.get_text(), "Switched to staging");
  // A single click ran a single command.
  EXPECT_EQ(runner_->calls().size(), 1u);
}

TEST_F(DebugOverlayViewTest, ProfilingTabShowsTheStepsAndCopiesTheReport) {
  user_.set(userWith(5));
  profiler_.startStep("Login", "Connexion");
  // Moves virtual time only, so the measured step is exactly 1200 ms and prints as "1s 200ms".
  // "Sync" starts after that and is still running at the same instant, hence "0ms".
  scheduler_.advance(base::async::Millis(1200));
  profiler_.endStep("Login");
  profiler_.startStep("Sync", "Synchronisation");
  service().showDebugOverlay(*host_);
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayTabProfiling").clicked();
  EXPECT_EQ(shownTab(), "profilingTab");
  ui::test::find<Gtk::Button>(overlay(), "profilingCopyButton").clicked();
  EXPECT_NE(clipboard_.text.find("   - Login: 1s 200ms\n"), std::string::npos) << clipboard_.text;
  EXPECT_NE(clipboard_.text.find("  - Sync: 0ms\n"), std::string::npos) << clipboard_.text;
  ui::test::find<Gtk::Button>(overlay(), "profilingResetButton").clicked();
  EXPECT_EQ(ui::test::find<Gtk::TextView>(overlay(), "profilingResultsField").get_buffer()->get_text(),
            "Aucune donnée de profilage disponible");
  ASSERT_NE(host_->snackBar(), nullptr);
}

TEST_F(DebugOverlayViewTest, NetworkTabGroupsTheRecordedRequestsAndResets) {
  NetworkMetricsService::Options options;
  // Answers 200 by itself, so the test makes no real connection; the list of servers below is
  // empty as well.
  options.aliveCheck = [](std::string) -> base::async::Task<int> { co_return 200; };
  options.aliveServers = [] { return std::vector<AliveServer>{}; };
  options.scheduler = &scheduler_;
  network_ = std::make_unique<NetworkMetricsService>(options);
  user_.set(userWith(5));
  service().showDebugOverlay(*host_);
  ui::test::find<Gtk::Button>(overlay(), "debugOverlayTabNetwork").clicked();
  EXPECT_EQ(shownTab(), "networkTab");
  // Collects the label texts of the network tab alone, joined by "|", and walks the tree anew on
  // each call because the table is rebuilt as requests arrive.
  auto labels = [&] {
    std::string all;
    for (auto* w : ui::test::findAll(overlay(), "networkTab")) {
      std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& x) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&x)) all += l->get_text() + "|";
        if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch); });
      };
      walk(*w);
    }
    return all;
  };
  EXPECT_NE(labels().find("No requests recorded yet"), std::string::npos);

  // Two hosts share one path and the third has its own, so the table must group by host first and
  // then by path. Each address gets one request and one response, 3 requests in all.
  for (const char* url : {"http://127.0.0.1:40617/short-polling", "http://127.0.0.1:33703/short-polling",
                          "https://api.example/user/invitation/abcdefghijklmnopqrstuvwx"}) {
    network_->recordRequest(url, "POST", 10);
    network_->recordResponse(url, "POST", 200, 100);
  }
  // Recorded on the service's 100 ms tick; the table follows at most twice a second.
  for (int i = 0; i < 3; ++i) scheduler_.advance(base::async::Millis(100));
  // 300 ms have passed: the requests are recorded, but the half second between two table updates
  // is not over. The next 500 ms bring the total to 800, and the table fills.
  EXPECT_NE(labels().find("No requests recorded yet"), std::string::npos);
  scheduler_.advance(base::async::Millis(500));
  const auto text = labels();
  EXPECT_NE(text.find("http://127.0.0.1:40617|"), std::string::npos) << text;
  EXPECT_NE(text.find("http://127.0.0.1:33703|"), std::string::npos);
  EXPECT_NE(text.find("  POST /short-polling|"), std::string::npos);
  EXPECT_NE(text.find("    HTTP 200 (1 requests)|"), std::string::npos);
  // The invitation's capability token never shows.
  EXPECT_EQ(text.find("abcdefghijklmnopqrstuvwx"), std::string::npos);
  // Unfolded to the URLs, every level's name column is as wide as the header's and starts where it does; a rebuild
  // keeps what was unfolded.
  auto unfoldAll = [&] {
    std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& x) {
      if (auto* e = dynamic_cast<Gtk::Expander*>(&x)) e->set_expanded(true);
      if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch); });
    };
    // A pass opens the expanders present at that moment; repeating it also reaches those that
    // appear only once an outer level is open.
    for (int level = 0; level < 3; ++level) walk(overlay());
    // The allocations read below are right only after the window has laid out the unfolded rows.
    ui::test::flush();
  };
  unfoldAll();
  // Finds the header and one label text for each level: host, path and address. The leading spaces
  // are part of those texts, so the indentation is text and does not move the label itself.
  auto nameColumns = [&] {
    std::vector<Gtk::Allocation> out;
    std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& x) {
      if (auto* l = dynamic_cast<Gtk::Label*>(&x)) {
        const std::string t = l->get_text();
        if (t == "Name" || t == "http://127.0.0.1:40617" || t == "  POST /short-polling" ||
            t == "      http://127.0.0.1:40617/short-polling") {
          int x0 = 0, y0 = 0;
          // The labels sit in different parents, so their positions are converted to the overlay's
          // coordinates before they are compared.
          l->translate_coordinates(overlay(), 0, 0, x0, y0);
          out.emplace_back(x0, y0, l->get_allocated_width(), l->get_allocated_height());
        }
      }
      if (auto* c = dynamic_cast<Gtk::Container*>(&x)) c->forall([&](Gtk::Widget& ch) { walk(ch); });
    };
    walk(overlay());
    return out;
  };
  ui::test::shotIfAsked(window_, "TEVRA_ARTIFACTS_DIR", "debug-overlay-network-unfolded.png");
  auto columns = nameColumns();
  // Fewer than four would mean that a level was not unfolded, and front() below needs at least one
  // element.
  ASSERT_GE(columns.size(), 4u);
  for (const auto& c : columns) {
    EXPECT_EQ(c.get_x(), columns.front().get_x());
    EXPECT_EQ(c.get_width(), columns.front().get_width());
  }
  // A fourth request, there to make the table rebuild. 700 ms covers both the 100 ms recording
  // tick and the half second between updates.
  network_->recordRequest("http://127.0.0.1:40617/short-polling", "POST", 10);
  scheduler_.advance(base::async::Millis(700));
  ui::test::flush();
  EXPECT_GE(nameColumns().size(), 4u);  // still unfolded after the rebuild

  // Resetting the endpoints empties the table but keeps the totals: the 3 requests of the loop and
  // the later one still make 4.
  ui::test::find<Gtk::Button>(overlay(), "networkResetEndpointButton").clicked();
  scheduler_.advance(base::async::Millis(600));
  EXPECT_NE(labels().find("No requests recorded yet"), std::string::npos);
  EXPECT_NE(labels().find("Total Requests:|4|"), std::string::npos) << labels();
  ui::test::find<Gtk::Button>(overlay(), "networkResetAllButton").clicked();
  // Read straight after the click, so the full reset must reach the labels without a scheduler
  // turn.
  EXPECT_NE(labels().find("Total Requests:|0|"), std::string::npos);
  // The overlay goes first, then its layer, and the service last, because the sources hand out a
  // plain pointer to it.
  service().hideDebugOverlay();
  scheduler_.advance(base::async::Millis(0));
  network_.reset();
}

}  // namespace
}  // namespace ulvi::debug_overlay
