// The sensor edit panel over the demonstration server, signed in as tilleuls' administrator: a rename posts the
// room's oid and label alone, shows the saved snack bar and the room follows; a refused rename keeps the typed
// label with its error; a sensor with open tickets shows them before any new ticket, and a cancel there opens
// nothing more.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

using base::json::Json;

// Opens the sensor edit panel in the overlay host and works it as a user would, then compares the
// widgets, the requests the broker recorded, the server's state and the observable room. SetUp
// signs in and registers what the panel needs; openPanel keeps the panel's task in a field, and
// TearDown closes the panel and waits for that task before the fixture goes. Effects arrive at
// different moments, so the tests pump until a condition holds instead of checking straight after
// a click.
class SensorEditPanelDemoTest : public AdminDemoTest {
 protected:
  void SetUp() override {
    AdminDemoTest::SetUp();
    signInAdmin("tilleuls");
    locator.registerSingleton<ulvi::api::KarvoApiService>(apiService);
    locator.registerSingleton<ulvi::TokenStore>(tokens);
    ulvi::usecase::registerCustomizationUseCases(locator);
    ulvi::registerCustomizationStore(locator);
    ulvi::registerWifiConfigurationStore(locator);
    // An empty box is enough as content, because the panel opens as a dialog of the host above it.
    show(std::make_unique<Gtk::Box>());
  }
  // The order matters: close the panel, let its task end, let the stores finish loading, drop the
  // task, and then let the base fixture take the server and host down. A test that stopped before
  // opening the panel skips the waiting.
  void TearDown() override {
    if (opened) {
      // Looked up with findAll first, since the panel may be closed already and find expects the
      // widget to exist.
      if (!ui::test::findAll(*host, "sensorEditClose").empty())
        ui::test::find<Gtk::Button>(*host, "sensorEditClose").clicked();
      pumpUntil([this] { return opened->isReady(); });
      // The status block's reload ends before the server does.
      auto statuses = locator.get<ulvi::CustomizationStore>();
      pumpUntil([&] { return !statuses->isLoading() && !statuses->isLoadingStatuses(); });
    }
    opened.reset();
    AdminDemoTest::TearDown();
  }

  // Returns the first room that fits, in the organization's order, or null, so callers assert on
  // the result before using it. It relies on the sign-in in SetUp for a current organization.
  std::shared_ptr<ulvi::ObservableRoom> roomWhere(const std::function<bool(ulvi::ObservableRoom&)>& fits) {
    for (const auto& r : fleet->currentOrganization()->rooms())
      if (r && fits(*r)) return r;
    return nullptr;
  }
  void openPanel(std::shared_ptr<ulvi::ObservableRoom> room) {
    // The task lasts as long as the panel, so it is kept here and not awaited; the panel itself
    // appears a little later, hence the pump.
    opened.emplace(sotra::openSensorEditPanel(*host, std::move(room)));
    pumpUntil([this] { return !ui::test::findAll(*host, "sensorEditPanel").empty(); });
  }
  // Looked up again at each call, so no reference is held to a widget the panel may have rebuilt.
  Gtk::Entry& field() { return ui::test::find<Gtk::Entry>(*host, "sensorEditLabel"); }
  Gtk::Button& saveButton() { return ui::test::find<Gtk::Button>(*host, "sensorEditSave"); }
  bool snackBarSays(const std::string& key) {
    // A std::function because the search calls itself for each child; a plain lambda has no name
    // to call. The label must equal the translated text exactly.
    std::function<bool(Gtk::Widget&)> says = [&](Gtk::Widget& w) {
      if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->get_text() == ui::tr(key)) return true;
      if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (auto* child : c->get_children())
          if (says(*child)) return true;
      return false;
    };
    auto* bar = host->snackBar();
    // With no snack bar on show the answer is false, so this can be polled before the save has
    // ended.
    return bar && says(*bar);
  }
  // Holds what reached the broker since the test began, so a size of 1 also rules out a rename
  // sent twice.
  std::vector<tevra::test::RecordedRequest> renames() { return server->brokerServer().requestsTo("/room"); }

  std::optional<base::async::Task<void>> opened;
};

TEST_F(SensorEditPanelDemoTest, ARenamePostsTheOidAndLabelAloneAndTheRoomFollows) {
  auto room = roomWhere([](ulvi::ObservableRoom& r) { return r.label() == "Chambre 204"; });
  ASSERT_TRUE(room);
  // Taken before the rename, to find the same room on the server afterwards by something the
  // rename leaves alone.
  const std::string oid = room->oid().value_or("");
  openPanel(room);
  ASSERT_EQ(field().get_text(), "Chambre 204");
  field().set_text("  Chambre 204  ");
  EXPECT_FALSE(saveButton().get_visible());  // blanks around the saved label are no change

  field().set_text("Chambre 204 bis");
  ASSERT_TRUE(saveButton().get_visible());
  saveButton().clicked();
  // The request is recorded before its answer is shown, so both are awaited.
  pumpUntil([&] { return !renames().empty() && snackBarSays("sotra.sensors.edit.saved"); });
  ASSERT_EQ(renames().size(), 1u);
  // Compared as a whole object: one more field in the body would fail here.
  EXPECT_EQ(Json::parse(renames().front().body), (Json{{"oid", oid}, {"label", "Chambre 204 bis"}}));
  EXPECT_EQ(server->state().room(oid)->label, "Chambre 204 bis");
  // Awaited on its own, because the observable room may follow later than the snack bar.
  pumpUntil([&] { return room->label() == "Chambre 204 bis"; });
  EXPECT_EQ(field().get_text(), "Chambre 204 bis");
  // The new label is now the saved one, so the field no longer differs from it and there is
  // nothing to save.
  EXPECT_FALSE(saveButton().get_visible());
}

TEST_F(SensorEditPanelDemoTest, ARefusedRenameKeepsTheTypedLabelWithTheError) {
  auto room = roomWhere([](ulvi::ObservableRoom& r) { return r.label() == "Chambre 204"; });
  ASSERT_TRUE(room);
  openPanel(room);
  // Applied after the panel is open, so that the rename meets the errors and the opening does not;
  // the other servers keep answering.
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  field().set_text("Chambre 204 ter");
  saveButton().clicked();
  pumpUntil([&] { return ui::test::find<Gtk::Label>(*host, "sensorEditError").get_visible(); });
  // Lifted before TearDown, which still waits for the stores to finish loading.
  server->liftFaults();
  EXPECT_EQ(field().get_text(), "Chambre 204 ter");
  EXPECT_TRUE(saveButton().get_visible());
  // Visible and sensitive together mean that the user can try again without retyping.
  EXPECT_TRUE(saveButton().get_sensitive());
  EXPECT_FALSE(snackBarSays("sotra.sensors.edit.saved"));
  EXPECT_EQ(room->label(), "Chambre 204");
}

TEST_F(SensorEditPanelDemoTest, ASensorWithOpenTicketsShowsThemFirstAndACancelOpensNothingMore) {
  // The demonstration's tickets name the organization's first serial.
  std::string serial;
  // Keeps the smallest serial by text comparison: of "B2", "A9" and "A1" it ends with "A1". The
  // whole map is read because its order is not that of the serials.
  for (const auto& [oid, r] : server->state().rooms)
    if (r.organizationLabel == "tilleuls" && (serial.empty() || r.serialNumber < serial)) serial = r.serialNumber;
  auto room = roomWhere([&](ulvi::ObservableRoom& r) { return r.serial() == serial; });
  ASSERT_TRUE(room) << serial;
  openPanel(room);
  ASSERT_EQ(host->dialogCount(), 1);
  ui::test::find<Gtk::Button>(*host, "actionSupportTicket").clicked();
  pumpUntil([&] { return !ui::test::findAll(*host, "sensorExistingTicketsDialog").empty(); });
  // The list of tickets opens on top of the panel and does not replace it.
  EXPECT_EQ(host->dialogCount(), 2);
  ui::test::find<Gtk::Button>(*host, "existingTicketsCancel").clicked();
  pumpUntil([&] { return ui::test::findAll(*host, "sensorExistingTicketsDialog").empty(); });
  // Handles what is still queued, so a creation dialog opened in response to the cancel would be
  // counted below.
  ui::test::flush();
  EXPECT_EQ(host->dialogCount(), 1);  // the panel alone: no creation dialog
}

}  // namespace
}  // namespace tevra::admin::test
