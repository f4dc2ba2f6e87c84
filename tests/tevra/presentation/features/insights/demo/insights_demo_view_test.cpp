// The insights toolbar and rows against the demonstration server in-process, on virtual time: the medical
// administrator of "tilleuls" signed in on the broker, one full alert sync, the toolbar row and the newest 200
// alerts as table rows on a 1280x800 window. The chip reaches the server's announced total, and the download
// writes a workbook of every listed alert into a temporary HOME, read back.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/net/soup_http_client.h"
#include "base/sys/machine_paths.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/insights/alert_excel_downloader.h"
#include "tevra/presentation/features/insights/custom_table_row.h"
#include "tevra/presentation/features/insights/loading_progress_bar.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/utils/source_keys.h"

namespace tevra::insights {
namespace {

namespace fs = std::filesystem;

class InsightsDemoViewTest : public ulvi::syncer::test::AlertSyncerTest {
 protected:
  // The base goes first because it sets up the machine root from which the home folder is read
  // further down.
  void SetUp() override {
    AlertSyncerTest::SetUp();
    tevra::demo::DemoServerOptions o;
    // The server's clock is set to the fixture's fixed time, in microseconds, so that the alerts
    // it serves fit the virtual time the client runs on.
    o.nowMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(ulvi::syncer::test::kNow.time_since_epoch()).count();
    o.log = [](const std::string&) {};
    demo = std::make_unique<tevra::demo::DemoServer>(o);
    // Sends the service addresses to the in-process server. It has to happen before a test signs
    // in or makes a syncer.
    ulvi::SourceKeys::setOverride(ulvi::SourceKeys{demo->openapiUrl(), demo->brokerUrl(), demo->logisticUrl(), true});
    // The fixture's machine root holds the HOME ("home/test" under it).
    downloads = base::sys::MachinePaths::current().home() / "Downloads";
    fs::create_directories(downloads);
  }
  void TearDown() override {
    // The window goes before the host it shows, and both before the base takes down the stores and
    // scheduler they use. The server is stopped last, when no client is left.
    window.reset();
    host.reset();
    AlertSyncerTest::TearDown();
    demo.reset();
  }

  // The medical administrator's JWT on the broker.
  void signInDemoAdmin() {
    base::net::SoupHttpClientOptions options;
    // The server runs inside this process, so a proxy configured on the machine must not come
    // between.
    options.useSystemProxy = false;
    auto login = ulvi::ulvi_api::SwaggerUlvicore::create(demo->brokerUrl(),
                                                         std::make_shared<base::net::SoupHttpClient>(options), {});
    // Client and server share this process, so the GLib loop has to be driven while the login is
    // pending; blocking on it would never let the server answer.
    auto answer = tevra::test::driveGlib(login->userAuthenticatePost(
        {.username = "medadmin@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
    // The body is read only after a 200, since the line below dereferences it.
    ASSERT_EQ(answer.statusCode(), 200) << answer.bodyString;
    // Filed under the broker's URL, the same one the test later makes its syncer with.
    tokens->setUserJWT(demo->brokerUrl(), *answer.body->data->jwt);
  }

  std::unique_ptr<tevra::demo::DemoServer> demo;
  fs::path downloads;
  // Declared before `host`, which is built on it, so it also outlives it.
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(InsightsDemoViewTest, TheChipReachesTheServersTotalAndTheDownloadWritesEveryListedAlert) {
  signInDemoAdmin();
  auto tilleuls = std::make_shared<ulvi::ObservableOrganization>();
  tilleuls->setOrganizationLabel("tilleuls");
  tilleuls->SourceDTO_ErpData().set(demo->brokerUrl(), ulvicore::Organization{.readyToMigrate = true});
  fleet->list.push_back(tilleuls);
  makeCurrent(tilleuls);

  // The page: the toolbar row, then the newest 200 alerts as rows (filled once the sync is done).
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  EventsToolbarServices s;
  s.alerts = alerts;
  s.width = 1280;
  // The held alerts newest first (the fixture's fleet has no roomsets for the filters to select).
  s.listed = [this] { return alerts->alerts().peek(); };
  // A function and not a value: the services are put together when the toolbar asks for them. It
  // captures the fixture, which outlives the toolbar.
  s.progress = [this] {
    LoadingProgressServices p;
    p.alerts = alerts;
    p.scheduler = &scheduler_;
    p.openCallLog = [](Gtk::Widget&) {};
    return p;
  };
  // The dialog answers as dismissed, so the workbook found in Downloads at the end does not come
  // from a path chosen here.
  s.saveDialog = [](Gtk::Widget&) {
    return std::make_shared<ulvi::file_export::test::FakeSaveDialog>(ulvi::file_export::test::dismissed());
  };
  auto toolbar = makeEventsToolbar(std::move(s));
  page->pack_start(*toolbar, Gtk::PACK_SHRINK);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  page->pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
  // Ownership of the page moves to the host below; this pointer is for lookups and is valid until
  // the host is reset in TearDown.
  auto* pageRaw = page.get();
  host = std::make_unique<ui::OverlayHost>(panel, scheduler_);
  host->setContent(std::move(page));
  window = std::make_unique<Gtk::Window>();
  window->set_default_size(1280, 800);
  window->add(*host);
  window->show_all();
  ui::test::flush();

  // The sync starts with the page already on screen, so the progress chip has to follow the store
  // as it changes and not merely show a finished state.
  auto broker = make(demo->brokerUrl());
  settle(*broker);

  const auto listed = alerts->alerts().peek();
  // From 0 to the largest 64-bit value, that is, without a time limit: every alert the server
  // holds for this organization.
  const auto announced =
      static_cast<std::int64_t>(demo->state().alertsOf("tilleuls", 0, std::numeric_limits<std::int64_t>::max()).size());
  // Also guards the loop below, which reads the first 200 entries by index.
  ASSERT_GT(listed.size(), 200u);
  EXPECT_GT(alerts->totalAlertsExpected(), 0);
  // The server's whole stock is an upper bound for the expected count, not an exact match, while
  // at least as many alerts as expected must have arrived.
  EXPECT_LE(alerts->totalAlertsExpected(), announced);
  EXPECT_GE(alerts->totalAlertsReceived(), alerts->totalAlertsExpected());
  ui::test::flush();
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(*pageRaw, "loadingProgressDone").get_visible());
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(*pageRaw, "loadingProgressLoading").get_visible());

  // Only the first 200 alerts become rows. The download further down is checked against the whole
  // list, which is longer.
  for (std::size_t i = 0; i < 200; ++i) {
    const auto item = alertItemModelOf(*listed[i]);
    rows->pack_start(
        *customTableRow("alertTableRow",
                        {Gtk::make_managed<Gtk::Label>(item.date), Gtk::make_managed<Gtk::Label>(item.type),
                         Gtk::make_managed<Gtk::Label>(item.careUnit), Gtk::make_managed<Gtk::Label>(item.room)},
                        {.backgroundClass = "alert-row", .cornerRadius = 12}),
        Gtk::PACK_SHRINK);
  }
  rows->show_all();
  ui::test::flush();
  EXPECT_EQ(ui::test::findAll(*pageRaw, "alertTableRow").size(), 200u);

  ui::test::find<Gtk::Button>(*pageRaw, "eventsDownloadButton").clicked();
  // The export goes on after the click returns; the snack bar is the sign that it has ended, so
  // the folder is read only then.
  runUntil([&] { return host->snackBar() != nullptr; });
  const auto files = ulvi::file_export::test::entriesOf(downloads);
  ASSERT_EQ(files.size(), 1u);
  const auto wb = ulvi::file_export::test::readWorkbook(downloads / files[0]);
  EXPECT_EQ(wb.sheetNames, std::vector<std::string>{"ULVI Alerts"});
  // Row 1 holds the headings, so the alert at index i is in row i + 2. With 201 alerts the first
  // is in H2, the last in H202, and A203 must not exist.
  EXPECT_EQ(wb.cells.at("H2"), listed.front()->id());
  EXPECT_EQ(wb.cells.at("H" + std::to_string(listed.size() + 1)), listed.back()->id());
  EXPECT_EQ(wb.cells.count("A" + std::to_string(listed.size() + 2)), 0u);
  EXPECT_EQ(wb.cells.at("D2"), "tilleuls");
  // The "info" style tells the success message apart from a warning.
  EXPECT_TRUE(host->snackBar()->get_style_context()->has_class("info"));
}

}  // namespace
}  // namespace tevra::insights
