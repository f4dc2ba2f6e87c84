// The stock dialogs on the display against the in-process demonstration server, signed in as horizon's
// administrator: the stock store's units, the swap dialog from a typed serial to its step report (and the
// next poll), the add-from-stock dialog on an order, and a swap while the servers are stopped.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"
#include "ulvi_common/presentation/common/sotra/sotra_dialogs.h"
#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Millis;
using base::json::Json;

// In microseconds, as nowMicros expects.
constexpr std::int64_t kNow = 1'772'442'000'000'000;  // 2026-03-02T09:00:00Z

// The system proxy is turned off so that requests to the in-process server go straight to it,
// whatever proxy the machine has set.
std::shared_ptr<base::net::HttpClient> loopback() {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(options);
}

// Starts a demonstration server, signs in and opens a window for the dialogs. Two HTTP paths are
// kept apart: the dialogs go through recording, which counts their requests, while sign-in, polls
// and the stock store use http and leave those counts alone.
class SotraStockViewTest : public ::testing::Test {
 protected:
  SotraStockViewTest() {
    demo::DemoServerOptions o;
    o.nowMicros = kNow;
    o.log = [](const std::string&) {};
    server = std::make_unique<demo::DemoServer>(o);
    // Needs the server running and http set; http has its value already, from its member
    // initializer. The services below read jwt through this when they are called.
    jwt = signIn("admin@horizon.demo.example");
    ulvi::sotra::SotraApi::Services s;
    s.baseUrl = [this] { return server->brokerUrl(); };
    s.userJwt = [this](const std::string&) { return std::optional<std::string>(jwt); };
    s.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr, recording);
    api = std::make_shared<ulvi::sotra::SotraApi>(std::move(s));
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~SotraStockViewTest() override {
    // Tests may end with the servers stopped or answers on hold, so faults are lifted before the
    // dialogs are closed and the loop is pumped.
    server->liftFaults();
    host->closeAllDialogs();
    // A condition that stays false makes this pump for the whole 50 ms, giving the closing dialogs
    // time to finish before the host goes.
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }

  // Sends the login and drives the GLib loop until the answer is in, then returns the token at
  // data.jwt.
  std::string signIn(const std::string& username) {
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = server->brokerUrl() + "/user/authenticate";
    req.headers = {{"Content-Type", "application/json"}};
    req.body = Json{{"username", username}, {"password", "demo-pass-27"}, {"organizationLabel", "*"}}.dump();
    const auto answer = tevra::test::driveGlib(http->send(req));
    return Json::parse(answer.body)["data"]["jwt"].get<std::string>();
  }

  // Tests the condition after due scheduler tasks and pending GTK work have run, and returns false
  // once the bound passes. The typing pause is not waited for here: type() moves virtual time for
  // it.
  template <class Done>
  bool settle(Done done, Millis bound = Millis(10000)) {
    const bool ok = tevra::test::pumpGlib(
        [&] {
          scheduler.runUntilIdle();
          ui::test::flush();
          return done();
        },
        bound);
    ui::test::flush();
    return ok;
  }
  // The count is checked first because frame() indexes dialogCount() - 1, which needs an open
  // dialog.
  bool has(std::string_view key) { return host->dialogCount() > 0 && !ui::test::findAll(frame(), key).empty(); }
  // The topmost dialog, looked up again on each call.
  Gtk::Widget& frame() { return *host->dialogFrame(host->dialogCount() - 1); }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(frame(), key);
  }
  // Types into the serial field and lets the typing pause pass.
  void type(const std::string& text) {
    // Setting the text starts the typing pause and the advance ends it, so the serial lookup can
    // go out. The answer is still to come when this returns: callers settle on it.
    find<Gtk::Entry>("sotraSerialField").set_text(text);
    scheduler.advance(ulvi::sotra::SotraSwapDialogStore::kResolveDebounce);
  }
  // Screenshots on request (SOTRA_SHOTS=folder).
  void shot(const char* name) { ui::test::shotIfAsked(window, "SOTRA_SHOTS", name); }
  // Waits for a hint to appear and returns an empty string if none does. A hint already on show is
  // returned at once, even if a newer answer is under way, so a test expecting a change must
  // settle on the new text first.
  std::string hint() {
    settle([&] { return has("sotraSwapHintText"); });
    return has("sotraSwapHintText") ? std::string(find<Gtk::Label>("sotraSwapHintText").get_text()) : std::string();
  }
  // The reference points into the server's state, so it must not be used after the server is gone.
  // An unknown label throws and fails the test by name.
  const demo::DemoRoomset& unit(const std::string& label) {
    for (const auto* rs : server->state().roomsetsOf("horizon"))
      if (rs->label == label) return *rs;
    throw std::runtime_error("no unit " + label);
  }
  // The room's serial in the next core poll.
  std::string polledSerial(const std::string& roomOid) {
    // Sends a full poll to the logistic URL, while the dialogs talk to the broker URL, so a match
    // shows that the swap reached what the next poll serves. Returns an empty string if the room
    // is not in the answer.
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = server->logisticUrl() + "/short-polling";
    req.headers = {{"Authorization", "Bearer " + jwt}, {"Content-Type", "application/json"}};
    req.body = ulvicore::ShortPollRequest::full("horizon").toJson().dump();
    const Json body = Json::parse(tevra::test::driveGlib(http->send(req)).body);
    for (const auto& rs : body["data"]["roomsetList"])
      for (const auto& room : rs["roomList"])
        if (room["oid"] == roomOid) return room["userSensor"]["serialNumber"].get<std::string>();
    return {};
  }

  // Declared first so that it is destroyed last, after the server, the api and the host that work
  // with it.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::shared_ptr<base::net::HttpClient> http = loopback();
  // The dialogs' requests, counted as their answers come back.
  std::shared_ptr<ulvi::sotra::test::RecordingHttp> recording = std::make_shared<ulvi::sotra::test::RecordingHttp>();
  std::unique_ptr<demo::DemoServer> server;
  std::string jwt;
  std::shared_ptr<ulvi::sotra::SotraApi> api;
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
};

TEST_F(SotraStockViewTest, TheStoreListsHorizonsTwoStockUnits) {
  StockRoomsetsStore::Services s;
  s.brokerUrl = [this] { return server->brokerUrl(); };
  s.logisticUrl = [this] { return server->logisticUrl(); };
  s.userJwt = [this](const std::string&) { return std::optional<std::string>(jwt); };
  s.http = std::make_shared<ulvi::api::PlainHttpClient>(nullptr, http);
  StockRoomsetsStore store(std::move(s));
  tevra::test::driveGlib(store.fetchForOrg("horizon"));
  const auto entries = store.stockEntriesFor("horizon");
  // Stops here on a wrong count, with the store's error as the message, so the indexing below
  // stays in range.
  ASSERT_EQ(entries.size(), 2u) << store.error().value_or("");
  EXPECT_EQ(entries[0].label, "_To Install");
  EXPECT_EQ(entries[0].sensors.size(), 4u);
  EXPECT_EQ(entries[1].label, "_Retour SAV");
  EXPECT_EQ(entries[1].sensors.at(0).serial, "SOT-H-0201");
}

// Takes one dialog through a good serial, a refused one and the good one again before confirming,
// so confirm has to follow the latest answer in both directions.
TEST_F(SotraStockViewTest, TheSwapDialogChecksTheSerialAndShowsTheSwapsSteps) {
  const std::string roomOid = unit("Bloc A").roomOids.front();
  // A sensor fitted in Bloc B: the server knows its serial, but it is not in stock, which gives
  // the refusal checked below.
  const std::string installed = server->state().room(unit("Bloc B").roomOids.front())->serialNumber;
  auto opened = ulvi::sotra::SotraSwapDialog::show(*host, std::string("Chambre"), roomOid, api);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  EXPECT_FALSE(find<Gtk::Button>("sotraSwapConfirm").get_sensitive());

  // The spaces around the serial must not count: the padded text gets the ✓ hint too.
  type("  SOT-H-0102 ");
  // rfind with position 0 can match at the start alone, so a result of 0 means "begins with".
  EXPECT_EQ(hint().rfind("✓ ", 0), 0u);
  EXPECT_TRUE(find<Gtk::Button>("sotraSwapConfirm").get_sensitive());
  shot("sotra-swap-form.png");
  type(installed);
  // The ✓ hint of the previous serial may still be on show, and hint() would return it; this waits
  // for the ✗ one.
  settle([&] { return hint().rfind("✗", 0) == 0; });
  EXPECT_EQ(hint(), "✗ " + ui::tr("sotra.reason.not_in_stock"));
  EXPECT_FALSE(find<Gtk::Button>("sotraSwapConfirm").get_sensitive());
  type("SOT-H-0102");
  ASSERT_TRUE(settle([&] { return find<Gtk::Button>("sotraSwapConfirm").get_sensitive(); }));

  find<Gtk::Button>("sotraSwapConfirm").clicked();
  ASSERT_TRUE(settle([&] { return has("sotraSwapReport"); }));
  EXPECT_EQ(find<Gtk::Label>("sotraOverallBadge").get_text(), ui::tr("sotra.result.ok"));
  EXPECT_TRUE(has("sotraSwapSteps_3"));  // four steps, the Wi-Fi one skipped
  shot("sotra-swap-report.png");
  // Checks the server's data as well as the report: the Bloc A room now polls with the new serial.
  EXPECT_EQ(polledSerial(roomOid), "SOT-H-0102");
  find<Gtk::Button>("sotraClose").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_TRUE(opened.get());
}

// The broker holds the answer for a stock serial; the refusal for the text typed after it comes first, then
// the held valid answer: it is for a text the field no longer holds, so confirm stays off.
TEST_F(SotraStockViewTest, ALateAnswerForAnOlderTextDoesNotEnableConfirm) {
  const std::string installed = server->state().room(unit("Bloc B").roomOids.front())->serialNumber;
  auto opened = ulvi::sotra::SotraSwapDialog::show(*host, std::nullopt, unit("Bloc A").roomOids.front(), api);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  // The hold applies to the broker alone and must be set before the first serial is typed.
  server->applyFault(
      demo::DemoFault{.kind = demo::FaultKind::holdHeads, .hold = std::chrono::seconds(10), .server = "broker"});
  type("SOT-H-0103");
  // The first lookup has to be out before the fault is replaced; otherwise it could be answered
  // without the ten-second hold and the answers would not cross.
  ASSERT_TRUE(settle([&] { return recording->urls.size() == 1; }));
  // Later answers go at once; the held one keeps its ten seconds.
  server->applyFault(
      demo::DemoFault{.kind = demo::FaultKind::holdHeads, .hold = std::chrono::milliseconds(0), .server = "broker"});
  type(installed);
  // One answer of two is in: the refusal for the second text, with the first lookup still held.
  ASSERT_TRUE(settle([&] { return recording->answered == 1; }));
  EXPECT_EQ(hint(), "✗ " + ui::tr("sotra.reason.not_in_stock"));
  scheduler.advance(std::chrono::seconds(10));
  ASSERT_TRUE(settle([&] { return recording->answered == 2; }));
  // Keeps pumping for 50 ms after the late answer has arrived, so that the dialog has had its
  // chance to react. Without this the checks below could pass merely because nothing had been
  // handled yet.
  settle([] { return false; }, Millis(50));
  EXPECT_EQ(hint(), "✗ " + ui::tr("sotra.reason.not_in_stock"));
  EXPECT_FALSE(find<Gtk::Button>("sotraSwapConfirm").get_sensitive());
  find<Gtk::Button>("sotraSwapCancel").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_FALSE(opened.get());
}

// Fills three rows of an order, two with stock serials and one with a fitted sensor's, so the
// report mixes successes with a refusal.
TEST_F(SotraStockViewTest, AddFromStockOnBlocCOffersTheOrderAndReportsARefusedSerial) {
  const std::string installed = server->state().room(unit("Bloc B").roomOids.front())->serialNumber;
  auto opened = ulvi::sotra::SotraAddFromStockDialog::show(*host, std::string("Bloc C"), unit("Bloc C").oid, api);
  ASSERT_TRUE(settle([&] { return has("sotraAddOrder_0"); }));
  shot("sotra-add-orders.png");
  find<Gtk::Button>("sotraAddOrder_0").clicked();
  // Row names count from 0, so _3 present and _4 absent means the form ends at the fourth row.
  ASSERT_TRUE(settle([&] { return has("sotraAddRow_3"); }));
  EXPECT_TRUE(has("sotraAddOrderBanner"));
  EXPECT_FALSE(has("sotraAddRow_4"));
  // Row 0 is left empty; rows 1 to 3 are filled, the second of them with a leading space.
  find<Gtk::Entry>("sotraAddRow_1").set_text("SOT-H-0103");
  find<Gtk::Entry>("sotraAddRow_2").set_text(" SOT-H-0104");
  find<Gtk::Entry>("sotraAddRow_3").set_text(installed);
  settle([] { return true; });
  shot("sotra-add-form.png");
  auto& confirm = find<Gtk::Button>("sotraAddConfirm");
  // The count in the name is of filled rows: 3 of the 4.
  EXPECT_EQ(confirm.get_accessible()->get_name(), ui::tr("sotra.add.confirm") + " (3)");
  confirm.clicked();
  ASSERT_TRUE(settle([&] { return has("sotraAddReport"); }));
  EXPECT_EQ(find<Gtk::Label>("sotraOverallBadge").get_text(), ui::tr("sotra.result.partial"));
  // Report items are numbered by submitted serial, not by form row: the refused one, typed in row
  // 3, is item 2.
  EXPECT_TRUE(has("sotraAddItem_2"));
  // The refusal's code reads as its reason, not as "not_in_stock".
  EXPECT_EQ(find<Gtk::Label>("sotraAddSteps_2_0_detail").get_text(), ui::tr("sotra.reason.not_in_stock"));
  shot("sotra-add-report.png");
  find<Gtk::Button>("sotraClose").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  // A partial result still resolves to true, unlike the failed swap in the next test.
  EXPECT_TRUE(opened.get());
}

TEST_F(SotraStockViewTest, ASwapWhileTheServersAreStoppedLeavesTheDialogClosable) {
  const std::string roomOid = unit("Bloc A").roomOids.front();
  auto opened = ulvi::sotra::SotraSwapDialog::show(*host, std::nullopt, roomOid, api);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  type("SOT-H-0101");
  // Confirm depends on the server's answer for the serial, so the lookup must succeed before the
  // servers are stopped.
  ASSERT_TRUE(settle([&] { return find<Gtk::Button>("sotraSwapConfirm").get_sensitive(); }));
  server->applyFault(demo::DemoFault{.kind = demo::FaultKind::stopped});
  find<Gtk::Button>("sotraSwapConfirm").clicked();
  ASSERT_TRUE(settle([&] { return has("sotraSwapReport"); }));
  EXPECT_EQ(find<Gtk::Label>("sotraOverallBadge").get_text(), ui::tr("sotra.result.error"));
  // The swap request itself fails here, and the report shows the transport error behind a
  // "network: " prefix.
  EXPECT_EQ(std::string(find<Gtk::Label>("sotraResultError").get_text()).rfind("network: ", 0), 0u);
  find<Gtk::Button>("sotraClose").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  // Closing the report of a failed swap gives false, where a successful one gives true.
  EXPECT_FALSE(opened.get());
}

}  // namespace
}  // namespace tevra::admin::sotra
