// The calibration dialog over the demonstration server, signed in as tilleuls' administrator: the demo's preview
// frames show, floor IN and bed IN points placed with the tools, "Calibrer" (off until both exist) sends the body
// the server keeps, then the success banner and the result picture; the room's record carries the calibration;
// one environment chosen twice is sent once; the work area lays itself out by the window's width.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <chrono>

#include "base/json/json.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_wire.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/calibration/calibration_dialog.h"
#include "tevra/presentation/features/calibration/store/calibration_store.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::test {
namespace {

using base::json::Json;
using calibration::CalibrationPointType;

class CalibrationDialogDemoTest : public AdminDemoTest {
 protected:
  void open(int width = 1280) {
    signInAdmin("tilleuls");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    show(std::make_unique<Gtk::Box>(), width, 800);
    for (const auto& [oid, r] : server->state().rooms)
      if (r.organizationLabel == "tilleuls" && r.label == "Chambre 204") roomOid = oid;
    ASSERT_FALSE(roomOid.empty());
    store = calibration::CalibrationStore::create();
    opened.emplace(calibration::CalibrationDialog::show(*host, roomOid, "Chambre 204", store));
    pumpUntil([this] { return store->previewImage() && !ui::test::findAll(*host, "calibrationImage").empty(); });
  }
  void TearDown() override {
    if (opened) {
      if (!ui::test::findAll(*host, "calibrationCancel").empty())
        ui::test::find<Gtk::Button>(*host, "calibrationCancel").clicked();
      pumpUntil([this] { return opened->isReady(); });
    }
    opened.reset();
    store.reset();
    AdminDemoTest::TearDown();
  }
  Gtk::Button& button(const std::string& key) { return ui::test::find<Gtk::Button>(*host, key); }
  std::vector<tevra::test::RecordedRequest> puts() {
    return server->brokerServer().requestsTo("/admin/entities/enriched/rooms/" + roomOid);
  }

  std::string roomOid;
  std::shared_ptr<calibration::CalibrationStore> store;
  std::optional<base::async::Task<void>> opened;
};

TEST_F(CalibrationDialogDemoTest, PlacedPointsAreSentAndTheServerKeepsThemThenTheResultShows) {
  open();
  EXPECT_FALSE(button("calibrationSubmit").get_sensitive());
  // The image view places a point of the selected type where it is pressed (real presses: the e2e scenario).
  button("calibrationTool.floorIn").clicked();
  store->addPoint(0.3, 0.7);

  EXPECT_FALSE(button("calibrationSubmit").get_sensitive());  // no bed point yet
  button("calibrationTool.bedIn").clicked();
  store->addPoint(0.5, 0.4);
  ASSERT_EQ(store->points().size(), 2u);
  // No table is loaded here: the label is the type's key and the number.
  EXPECT_EQ(store->points()[1]->label, "calibration.point.bed_in 0");
  ASSERT_TRUE(button("calibrationSubmit").get_sensitive());

  button("calibrationSubmit").clicked();
  pumpUntil([this] { return !ui::test::findAll(*host, "calibrationSuccessBanner").empty(); });
  const auto* room = server->state().room(roomOid);
  const Json kept = Json::parse(room->calibrationBody);
  EXPECT_TRUE(kept.contains("floor") && kept.contains("bed") && kept.contains("floor_points"));
  EXPECT_EQ(kept["no_bed"], false);
  EXPECT_EQ(kept["floor_points"].size(), 1u);
  pumpUntil([this] { return !ui::test::findAll(*host, "calibrationResult").empty(); });
  ASSERT_TRUE(room->calibratedAt);
  EXPECT_EQ(tevra::demo::coreRoom(server->state(), *room).lastCalibratedDate->micros, *room->calibratedAt);
}

// The age pill counts from the latest frame, in the toolbar's duration form.
TEST_F(CalibrationDialogDemoTest, TheAgePillShowsTheLatestFramesAge) {
  EXPECT_EQ(tevra::calibration::calibrationAgeText(std::nullopt, std::chrono::steady_clock::time_point{}), "—");
  open();
  EXPECT_TRUE(ui::test::find<Gtk::DrawingArea>(*host, "calibrationAge").get_visible());
  EXPECT_NE(tevra::calibration::calibrationAgeText(store->lastFrameAt(), store->scheduler().now()), "—");
}

TEST_F(CalibrationDialogDemoTest, AnEnvironmentChosenTwiceIsSentOnce) {
  open();
  auto& combo = ui::test::find<Gtk::ComboBoxText>(*host, "calibrationEnvironment");
  combo.set_active_id("toilet");
  pumpUntil([this] {
    return !puts().empty() &&
           !ui::test::find<Gtk::ComboBoxText>(*host, "calibrationEnvironment").get_active_id().empty();
  });
  pumpUntil([this] { return ui::test::find<Gtk::ComboBoxText>(*host, "calibrationEnvironment").get_sensitive(); });
  ui::test::find<Gtk::ComboBoxText>(*host, "calibrationEnvironment").set_active_id("toilet");
  pumpUntil([] { return true; });
  EXPECT_EQ(puts().size(), 1u);
  EXPECT_EQ(server->state().room(roomOid)->environmentType, "toilet");
}

TEST_F(CalibrationDialogDemoTest, BelowSevenHundredSixtyThePictureStandsAboveTheTools) {
  open(759);
  EXPECT_EQ(ui::test::findAll(*host, "calibrationCompact").size(), 1u);
  EXPECT_TRUE(ui::test::findAll(*host, "calibrationWide").empty());
}

TEST_F(CalibrationDialogDemoTest, FromSevenHundredSixtyTheToolsStandBesideThePicture) {
  open(760);
  EXPECT_EQ(ui::test::findAll(*host, "calibrationWide").size(), 1u);
}

}  // namespace
}  // namespace tevra::admin::test
