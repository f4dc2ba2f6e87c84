// The move and swap panels on the display over the fleet world and a loopback core server: the target list
// with its stock heading, the checks on confirm, and the two moves of a swap between rooms whose identifiers
// are not the core server's UUIDs.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/swap_sensor_panel_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/move_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/swap_sensor_panel.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using base::async::Millis;
using base::json::Json;
using tevra::test::Reply;

// Display fixture: the constructor builds horizon with Bloc A, Bloc B and the stock unit, then
// puts an overlay host in a shown window. A test adds its rooms with sensor() before it opens a
// panel, drives the loop with settle(), reaches widgets through find() and reads what was sent
// with roomPosts().
class SensorPanelsViewTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  SensorPanelsViewTest() {
    org = coreOrg("horizon");
    blocA = roomsetOf(org, "RS1", "Bloc A");
    roomsetOf(org, "RS2", "Bloc B");
    stock = roomsetOf(org, "STOCK", "_To Install");
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // Pumps until GTK has given the host its 1280 pixels, so a panel opens over a laid-out window.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~SensorPanelsViewTest() override {
    host->closeAllDialogs();
    // The condition is constantly false, so this pumps for the full 50 ms bound and lets the
    // closing dialogs finish while the host still exists. The host is then taken out of the window
    // before it is destroyed.
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }

  // Gives a room its label through its core source record, stored under coreUrl. The room must
  // already hold a ulvicore::Room there: std::get throws on another alternative.
  std::shared_ptr<ulvi::ObservableRoom> sensor(const std::shared_ptr<ulvi::ObservableRoomset>& roomset,
                                               const std::string& oid, const std::string& label) {
    auto room = roomIn(org, roomset, oid);
    // This is a copy, so the new label reaches the room through the set() below and not by editing
    // the stored record in place.
    auto record = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    record.label = label;
    room->SourceDTO_Rooms().set(coreUrl, record);
    return room;
  }
  // Runs due scheduler tasks, then pending GTK work, and tests the condition after both. Returns
  // false if the bound passes first; the last flush lets widgets catch up with the final round.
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
  // Searches the first dialog's frame, so a dialog must be open; tests wait for dialogCount() to
  // reach 1 before using it.
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host->dialogFrame(0), key);
  }
  void shot(const char* name) { ui::test::shotIfAsked(window, "SOTRA_SHOTS", name); }
  // Parses the bodies in the order requestsTo() gives them, which lets a test compare both the
  // content and the sequence of moves.
  std::vector<Json> roomPosts() const {
    std::vector<Json> out;
    for (const auto& r : server.requestsTo("/core/room")) out.push_back(Json::parse(r.body));
    return out;
  }

  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoomset> blocA, stock;
  // The host is built from panel and added to window, so both are declared before it and outlive
  // it.
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
};

// The rows here are 0 for Bloc B, 1 for the stock heading and 2 for _To Install. Bloc A is absent
// because the room is already in it.
TEST_F(SensorPanelsViewTest, TheMovePanelListsTheOtherUnitsWithStockLastAndMovesUnderTheNewLabel) {
  auto room = sensor(blocA, "room-1", "Chambre 1");
  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  auto opened = MoveSensorPanel::show(*host, room, false);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  auto& targets = find<Gtk::ComboBoxText>("moveTargetRoomset");
  targets.set_active(1);  // the heading carries no value
  settle([] { return true; });
  // Picking the heading falls back to no selection, so the confirm below runs without a target: it
  // shows the error and posts nothing.
  EXPECT_EQ(targets.get_active_row_number(), -1);
  find<Gtk::Button>("moveConfirm").clicked();
  settle([] { return true; });
  EXPECT_TRUE(find<Gtk::Label>("moveTargetError").get_visible());
  EXPECT_TRUE(roomPosts().empty());

  targets.set_active(2);
  EXPECT_EQ(targets.get_active_text(), "_To Install");
  targets.set_active(0);
  EXPECT_EQ(targets.get_active_text(), "Bloc B");
  shot("sotra-move-panel.png");
  find<Gtk::Button>("moveConfirm").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_TRUE(opened.get());
  // Comparing the whole list also proves that the refused confirm and the earlier picks sent
  // nothing. The label field is left alone, so the room's label goes out as it was.
  EXPECT_EQ(roomPosts(), std::vector<Json>{Json::parse(R"({"oid":"room-1","roomsetOID":"RS2","label":"Chambre 1"})")});
  EXPECT_TRUE(host->snackBar());
}

TEST_F(SensorPanelsViewTest, TheSwapPanelSwapsInTwoMovesWhenTheIdentifiersAreNotUuids) {
  auto installed = sensor(blocA, "room-1", "Chambre 1");
  sensor(stock, "room-9", "Stock 9");
  server.route("POST", "/core/room", Reply::json(R"({"data":{}})"));
  auto opened = SwapSensorPanel::show(*host, installed);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  auto& confirm = find<Gtk::Button>("swapConfirm");
  // Confirm is off until a replacement is chosen.
  EXPECT_FALSE(confirm.get_sensitive());
  auto& replacement = find<Gtk::ComboBoxText>("swapReplacement");
  // One row: room-9 from stock. The installed room-1 is not offered as its own replacement.
  EXPECT_EQ(replacement.get_model()->children().size(), 1u);
  replacement.set_active(0);
  settle([] { return true; });
  EXPECT_EQ(find<Gtk::ComboBoxText>("swapReplacement").get_active_text(), "Stock 9 · _To Install");
  ASSERT_TRUE(find<Gtk::Button>("swapConfirm").get_sensitive());
  shot("sotra-swap-panel.png");
  find<Gtk::Button>("swapConfirm").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_TRUE(opened.get());
  // Order matters: room-1 first leaves for STOCK as "old - Chambre 1", then room-9 enters RS1
  // under the freed label "Chambre 1".
  EXPECT_EQ(roomPosts(),
            (std::vector<Json>{Json::parse(R"({"oid":"room-1","roomsetOID":"STOCK","label":"old - Chambre 1"})"),
                               Json::parse(R"({"oid":"room-9","roomsetOID":"RS1","label":"Chambre 1"})")}));
}

// With the sensor itself in stock the panel shows a notice in place of the replacement list,
// confirm stays off, and cancelling resolves the result to false.
TEST_F(SensorPanelsViewTest, ASensorInStockGetsTheNoticeAndNoSwap) {
  auto spare = sensor(stock, "room-9", "Stock 9");
  auto opened = SwapSensorPanel::show(*host, spare);
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  EXPECT_FALSE(ui::test::findAll(*host->dialogFrame(0), "swapInStock").empty());
  EXPECT_TRUE(ui::test::findAll(*host->dialogFrame(0), "swapReplacement").empty());
  EXPECT_FALSE(find<Gtk::Button>("swapConfirm").get_sensitive());
  find<Gtk::Button>("swapCancel").clicked();
  ASSERT_TRUE(settle([&] { return opened.isReady(); }));
  EXPECT_FALSE(opened.get());
}

}  // namespace
}  // namespace tevra::admin::sotra
