// The troubleshooting screen on the display over the fleet world: only its heading without an organization;
// seven cards with their counts, the singular unit and the all-good line; and what each kind of line's button
// opens, the orientation actions offered only once the application gave an opener.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/usecase/fleet_use_case_fixture.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/troubleshooting_screen.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::troubleshooting {
namespace {

using base::async::Millis;

class TroubleshootingScreenViewTest : public ulvi::usecase::test::FleetUseCaseTest {
 protected:
  TroubleshootingScreenViewTest() {
    org = coreOrg("horizon");
    const auto blocA = roomsetOf(org, "RS1", "Bloc A");
    // Installed, never oriented; installed and oriented, never calibrated.
    notOriented = sensor(blocA, "R1", "Chambre 1", false);
    notCalibrated = sensor(blocA, "R2", "Chambre 2", true);
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
  }
  ~TroubleshootingScreenViewTest() override {
    setOrientationAssistantOpener({});
    window.remove();
    host.reset();
  }

  std::shared_ptr<ulvi::ObservableRoom> sensor(const std::shared_ptr<ulvi::ObservableRoomset>& roomset,
                                               const std::string& oid, const std::string& label, bool oriented) {
    auto room = roomIn(org, roomset, oid);
    auto record = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get(coreUrl));
    record.label = label;
    record.lastInstalledDate = ulvi::wire::DateTime{1'700'000'000'000'000, true};
    if (oriented) record.lastOrientedDate = record.lastInstalledDate;
    room->SourceDTO_Rooms().set(coreUrl, record);
    // The organization's own references make it one of its rooms on the serving instance.
    auto refs = ulvi::refsOf(org->SourceDTO_RoomRefs(), coreUrl);
    refs.push_back(oid);
    org->SourceDTO_RoomRefs().set(coreUrl, refs);
    return room;
  }

  void show() {
    SensorNotificationsStore::Services s;
    s.currentOrganization = [f = fleet] { return f->currentOrganization(); };
    s.alerts = [] { return std::vector<std::shared_ptr<ulvi::ObservableAlert>>{}; };
    s.stockEntriesFor = [](const std::string& label) {
      return label == "horizon"
                 ? std::vector<StockRoomsetDto>{{"U", "_To Install", {{"S9", std::nullopt, "DEMO-9", std::nullopt}}}}
                 : std::vector<StockRoomsetDto>{};
    };
    s.loadOpenTickets = []() -> base::async::Task<OpenTicketsBySerial> { co_return OpenTicketsBySerial{}; };
    s.fetchStockForOrg = [](std::string) -> base::async::Task<void> { co_return; };
    TroubleshootingScreenOptions options;
    options.frame = false;
    options.store = SensorNotificationsStore::create(std::move(s));
    options.section.navigate = [this](std::string route) { routes.push_back(std::move(route)); };
    options.section.openSensorEdit = [this](ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom> room) {
      edited.push_back(room);
    };
    auto made = makeTroubleshootingScreen(locator, std::move(options));
    screen = made.get();
    host->setContent(std::move(made));
    ui::test::flush();
  }

  std::vector<std::string> cardKeys() {
    std::vector<std::string> out;
    for (const auto& key : ui::test::keys(*screen))
      if (key.starts_with("notificationCard_")) out.push_back(key);
    return out;
  }

  std::shared_ptr<ulvi::ObservableOrganization> org;
  std::shared_ptr<ulvi::ObservableRoom> notOriented, notCalibrated;
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Widget* screen = nullptr;  // the host's content
  std::vector<std::string> routes;
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> edited;
};

TEST_F(TroubleshootingScreenViewTest, WithoutOrganizationOnlyTheHeading) {
  fleet->current.set(nullptr);
  show();
  EXPECT_EQ(ui::test::find<Gtk::Label>(*screen, "troubleshootingTitle").get_text(),
            ui::tr("sotra.drawer.troubleshooting"));
  EXPECT_TRUE(cardKeys().empty());
  // The organization comes: the cards follow.
  fleet->current.set(org);
  ui::test::flush();
  EXPECT_EQ(cardKeys().size(), 7u);
}

TEST_F(TroubleshootingScreenViewTest, CardsCountsAndWhatEachLineOpens) {
  show();
  EXPECT_EQ(cardKeys().size(), 7u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*screen, "notificationCount_realOffline").get_text(), "0");
  ui::test::find<Gtk::Widget>(*screen, "notificationAllGood_realOffline");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*screen, "notificationCount_newInstallation").get_text(), "1");

  // The stock sensor goes to the sensors screen; the calibration line opens the room's edit panel.
  ui::test::find<Gtk::Button>(*screen, "notificationAction_newInstallation_0").clicked();
  EXPECT_EQ(routes, (std::vector<std::string>{"/admin/sotra/sensors"}));
  ui::test::find<Gtk::Button>(*screen, "notificationAction_calibrationPending_0").clicked();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], notCalibrated);

  // No orientation assistant yet: its line has no button. With one, the button opens it for the room.
  ui::test::find<Gtk::Widget>(*screen, "notificationLine_orientationPending_0");
  EXPECT_TRUE(ui::test::findAll(*screen, "notificationAction_orientationPending_0").empty());
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> oriented;
  setOrientationAssistantOpener(
      [&oriented](ui::OverlayHost&, std::shared_ptr<ulvi::ObservableRoom> room) { oriented.push_back(room); });
  show();
  ui::test::find<Gtk::Button>(*screen, "notificationAction_orientationPending_0").clicked();
  ASSERT_EQ(oriented.size(), 1u);
  EXPECT_EQ(oriented[0], notOriented);
}

}  // namespace
}  // namespace tevra::admin::sotra::troubleshooting
