// The care units screen over the demonstration server: the administrator of "tilleuls" sees the three units
// with their rooms, none of them deletable; adds a unit with a zone and one without (what the server holds);
// deletes an empty one through its confirmation; a refused deletion keeps the unit. The layouts by width, and
// the same add and delete as the administrator of "beaulieu" on the open API.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>
#include <stdexcept>

#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"
#include "tevra/presentation/features/admin/care_units/view/care_units_screen.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

// The signed-in session's clients for the roomset use cases. The API service itself stays out of the locator:
// there it would also send the screen's usage events, which could still be on the way when a test ends.
struct SessionClients final : ulvi::usecase::ServiceClients {
  explicit SessionClients(std::shared_ptr<ulvi::api::KarvoApiService> s) : service(std::move(s)) {}
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreAt(const std::string& baseUrl) const override {
    return service->client<ulvi::ulvi_api::SwaggerUlvicore>(baseUrl);
  }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapiAt(const std::string& baseUrl) const override {
    return service->client<ulvi::ulvi_api::Swagger>(baseUrl);
  }
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return service->openapi(); }
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return service->logistic(); }
  std::shared_ptr<ulvi::api::KarvoApiService> service;
};

class CareUnitsScreenDemoTest : public AdminDemoTest {
 protected:
  // After the sign-in: the use cases over the signed-in clients and the screen's two stores, as start-up
  // registers them.
  void wire() {
    auto clients = std::make_shared<SessionClients>(apiService);
    locator.registerSingleton<ulvi::usecase::CreateRoomSetUseCase>(
        std::make_shared<ulvi::usecase::CreateRoomSetUseCase>(fleet, clients));
    locator.registerSingleton<ulvi::usecase::DeleteRoomSetUseCase>(
        std::make_shared<ulvi::usecase::DeleteRoomSetUseCase>(fleet, clients));
    locator.registerSingleton<ulvi::usecase::UpdateRoomsetUseCase>(
        std::make_shared<ulvi::usecase::UpdateRoomsetUseCase>(fleet, clients));
    locator.registerSingleton<ulvi::usecase::UpdateRoomUseCase>(
        std::make_shared<ulvi::usecase::UpdateRoomUseCase>(fleet));
    care_units::registerCareUnitsStore(locator);
    care_units::registerAddCareUnitStore(locator);
    care_units::registerEditCareUnitStore(locator);
  }
  void open(int width = 1280, int height = 800) {
    care_units::CareUnitsScreenOptions o;
    o.scheduler = &scheduler_;
    show(care_units::makeCareUnitsScreen(locator, o), width, height);
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      ui::test::flush();
    }
  }
  Gtk::Widget& page() { return *host->content(); }

  // The names the list shows, in its order (rows or cards).
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto* item : ui::test::findAll(page(), "careUnitName"))
      if (item->get_mapped()) out.push_back(static_cast<Gtk::Label*>(item)->get_text());
    return out;
  }
  Gtk::Widget* itemOf(const std::string& name) {
    for (const char* prefix : {"care_unit_row_", "care_unit_card_"}) {
      auto all = ui::test::findAll(page(), prefix + name);
      if (!all.empty() && all.front()->get_mapped()) return all.front();
    }
    return nullptr;
  }
  const tevra::demo::DemoRoomset* onServer(const std::string& organization, const std::string& label) {
    for (const auto* rs : server->state().roomsetsOf(organization))
      if (rs->label == label) return rs;
    return nullptr;
  }

  // The newest panel's widget (a closed panel stays while it slides out, and no virtual time passes here).
  template <class T>
  T& newest(const std::string& key) {
    auto all = ui::test::findAll(*host, key);
    if (all.empty()) throw std::runtime_error("no " + key);
    return *static_cast<T*>(all.back());
  }

  void add(const std::string& name, const std::optional<std::string>& zone) {
    ui::test::findAll(page(), "care_units_add_button").back()->activate();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
    auto& field = user::fieldEntry(newest<Gtk::Widget>("care_unit_dialog_name_field"));
    auto& save = newest<Gtk::Button>("care_unit_dialog_save_button");
    EXPECT_FALSE(save.get_sensitive());
    field.set_text("   ");  // blank after trimming
    settle();
    EXPECT_FALSE(save.get_sensitive());
    field.set_text(name);
    settle();
    EXPECT_EQ(newest<Gtk::Label>("care_unit_dialog_title").get_text(), name);
    if (zone) {
      auto& search = newest<Gtk::Entry>("care_unit_dialog_timezoneSearch");
      search.grab_focus();
      search.set_text(*zone);
      settle();
      auto& row = newest<Gtk::Widget>("care_unit_dialog_timezoneZone:" + *zone);
      ASSERT_TRUE(row.get_mapped());
      row.activate();
      settle();
    }
    ASSERT_TRUE(save.get_sensitive());
    save.clicked();
    pumpUntil([&] { return host->dialogCount() == 0; });
    settle();
  }

  void deleteThroughDialog(const std::string& name) {
    auto* item = itemOf(name);
    ASSERT_TRUE(item) << name;
    auto& remove = ui::test::find<Gtk::Button>(*item, "careUnitDeleteButton");
    ASSERT_TRUE(remove.get_sensitive());
    remove.clicked();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
    newest<Gtk::Button>("delete_care_unit_confirm_button").clicked();
    pumpUntil([&] { return host->dialogCount() == 0; });  // closes before the server answers
  }
};

TEST_F(CareUnitsScreenDemoTest, AddsWithAndWithoutAZoneAndDeletesAnEmptyUnitOnTheCore) {
  signInAdmin();
  wire();
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
  // A unit with rooms: the row's delete control is disabled, with the reason as its tooltip.
  auto* nord = itemOf("Aile Nord");
  ASSERT_TRUE(nord);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*nord, "careUnitRoomCount").get_text(), "10");
  auto& locked = ui::test::find<Gtk::Button>(*nord, "careUnitDeleteButton");
  EXPECT_FALSE(locked.get_sensitive());
  EXPECT_EQ(locked.get_tooltip_text(), ui::tr("tevra.admin.care_unit.cannot_delete_with_rooms"));

  add("Unité Lys", "Europe/Paris");
  const auto* lys = onServer("tilleuls", "Unité Lys");
  ASSERT_TRUE(lys);
  EXPECT_EQ(lys->timezone, std::optional<std::string>("Europe/Paris"));
  pumpUntil([&] { return itemOf("Unité Lys") != nullptr; });
  add("  Unité Lotus ", std::nullopt);  // sent trimmed, and with no zone although the control shows one
  const auto* lotus = onServer("tilleuls", "Unité Lotus");
  ASSERT_TRUE(lotus);
  EXPECT_EQ(lotus->timezone, std::nullopt);
  pumpUntil([&] { return itemOf("Unité Lotus") != nullptr; });

  deleteThroughDialog("Unité Lys");
  pumpUntil([&] { return !onServer("tilleuls", "Unité Lys") && !itemOf("Unité Lys"); });
  EXPECT_TRUE(itemOf("Unité Lotus"));

  // A refused deletion keeps the unit on the server and in the list.
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  auto store = locator.get<care_units::CareUnitsStore>();
  deleteThroughDialog("Unité Lotus");
  pumpUntil([&] { return !store->isLoading(); });
  settle();
  EXPECT_TRUE(onServer("tilleuls", "Unité Lotus"));
  EXPECT_TRUE(itemOf("Unité Lotus"));
}

TEST_F(CareUnitsScreenDemoTest, TheSearchAndTheLayoutsByWidth) {
  signInAdmin();
  wire();
  open();
  ui::test::find<Gtk::Entry>(page(), "careUnitsSearchField").set_text("AILE");
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Aile Nord", "Aile Sud"}));
  ui::test::find<Gtk::Entry>(page(), "careUnitsSearchField").set_text("nowhere");
  settle();
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(page(), "EmptyCareUnitsBody").get_mapped());
  ui::test::find<Gtk::Entry>(page(), "careUnitsSearchField").set_text("");
  settle();

  // Labelled actions from 1000, icons from 600, cards below; the card's locked control explains itself.
  auto labelled = [&] {
    return !ui::test::find<Gtk::Button>(*itemOf("Aile Sud"), "careUnitDeleteButton").get_label().empty();
  };
  EXPECT_TRUE(labelled());
  resize(600, 800);
  settle();
  ASSERT_TRUE(itemOf("Aile Sud"));
  EXPECT_EQ(itemOf("Aile Sud")->get_name(), "care_unit_row_Aile Sud");
  EXPECT_FALSE(labelled());
  resize(599, 800);
  settle();
  auto* card = itemOf("Aile Sud");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->get_name(), "care_unit_card_Aile Sud");
  auto& locked = ui::test::find<Gtk::Button>(*card, "careUnitDeleteButton");
  EXPECT_TRUE(locked.get_sensitive());
  locked.clicked();
  settle();
  EXPECT_EQ(host->dialogCount(), 0);
  EXPECT_TRUE(host->snackBar());
  resize(1200, 800);
  settle();
  EXPECT_TRUE(labelled());
}

TEST_F(CareUnitsScreenDemoTest, AddsAndDeletesOnTheOpenApi) {
  signInAdmin("beaulieu");
  wire();
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Rez-de-jardin", "Premier", "Deuxième"}));
  add("Aile Est", "Europe/Paris");
  const auto* est = onServer("beaulieu", "Aile Est");
  ASSERT_TRUE(est);
  EXPECT_EQ(est->timezone, std::optional<std::string>("Europe/Paris"));
  pumpUntil([&] { return itemOf("Aile Est") != nullptr; });
  deleteThroughDialog("Aile Est");
  pumpUntil([&] { return !onServer("beaulieu", "Aile Est") && !itemOf("Aile Est"); });
}

// The edit panel over the core server: each settings edit is held at once and carries the others saved
// before it; a refused zone edit sets back the zone only; Alt+Down on a room and Save store both new places.
TEST_F(CareUnitsScreenDemoTest, EditsAUnitSettingsAndRoomOrderOnTheCore) {
  signInAdmin();
  wire();
  open();
  auto* nord = itemOf("Aile Nord");
  ASSERT_TRUE(nord);
  ui::test::find<Gtk::Button>(*nord, "careUnitEditButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  settle();
  auto& panel = newest<Gtk::Widget>("editCareUnitDialog");
  auto& remove = ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_delete_button");
  EXPECT_FALSE(remove.get_sensitive());
  EXPECT_EQ(remove.get_tooltip_text(), ui::tr("tevra.care_unit.cannot_delete_with_rooms_remove_first"));
  const std::string unitOid = onServer("tilleuls", "Aile Nord")->oid;
  auto held = [&] { return server->state().roomset(unitOid); };

  // The name, typed with blanks around it and saved with Enter.
  ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_name_fieldDisplay").clicked();
  auto& input = ui::test::find<Gtk::Entry>(panel, "care_unit_edit_dialog_name_fieldInput");
  input.set_text("  Aile Nord Est ");
  input.activate();
  pumpUntil([&] { return held()->label == "Aile Nord Est"; });
  settle();
  EXPECT_EQ(ui::test::find<Gtk::Label>(panel, "care_unit_edit_dialog_title").get_text(), "Aile Nord Est");

  auto pickZone = [&](const std::string& zone) {
    auto& search = ui::test::find<Gtk::Entry>(panel, "care_unit_edit_dialog_timezoneSearch");
    search.grab_focus();
    search.set_text(zone);
    settle();
    ui::test::find<Gtk::Widget>(panel, "care_unit_edit_dialog_timezoneZone:" + zone).activate();
    settle();
  };
  pickZone("Europe/Paris");
  pumpUntil([&] { return held()->timezone == std::optional<std::string>("Europe/Paris"); });
  EXPECT_EQ(held()->label, "Aile Nord Est");
  ui::test::find<Gtk::Button>(panel, "care_unit_edit_close_follow_upSwitch").clicked();
  pumpUntil([&] { return held()->featureCloseFollowUpEnabled == std::optional<bool>(true); });
  EXPECT_EQ(held()->timezone, std::optional<std::string>("Europe/Paris"));
  settle();
  EXPECT_TRUE(ui::test::find<Gtk::Widget>(panel, "care_unit_edit_always_available").get_visible());

  // A refused zone: the server keeps Paris, the panel shows it again, the saved name and feature stay.
  auto store = locator.get<care_units::EditCareUnitStore>();
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  pickZone("Europe/Berlin");
  pumpUntil([&] { return !store->isLoading(); });
  server->liftFaults();
  EXPECT_EQ(held()->timezone, std::optional<std::string>("Europe/Paris"));
  EXPECT_EQ(store->editedRoomset()->timezone, std::optional<std::string>("Europe/Paris"));
  EXPECT_EQ(store->editedRoomset()->label, std::optional<std::string>("Aile Nord Est"));
  EXPECT_EQ(store->editedRoomset()->featureCloseFollowUpEnabled, std::optional<bool>(true));

  // Alt+Down on the first room, as the keyboard sends it, then Save.
  const std::vector<std::string> before = held()->roomOids;
  ASSERT_GE(before.size(), 2u);
  auto& first = ui::test::find<Gtk::Widget>(panel, "room_row_" + before[0]);
  first.grab_focus();
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  key->key.window = GDK_WINDOW(g_object_ref(first.get_window()->gobj()));
  key->key.keyval = GDK_KEY_Down;
  key->key.state = GDK_MOD1_MASK;
  gtk_widget_event(first.gobj(), key);
  gdk_event_free(key);
  settle();
  EXPECT_EQ(store->localRooms().peek().at(1)->oid(), before[0]);
  auto& save = ui::test::find<Gtk::Button>(panel, "roomsSaveButton");
  EXPECT_TRUE(save.get_visible());
  EXPECT_TRUE(ui::test::find<Gtk::Button>(panel, "roomsDiscardButton").get_visible());
  save.clicked();
  pumpUntil([&] { return !store->hasUnsavedPositionChanges(); });
  EXPECT_EQ(held()->roomOids.at(0), before[1]);
  EXPECT_EQ(held()->roomOids.at(1), before[0]);
  settle();
  EXPECT_FALSE(save.get_visible());
}

// The same panel as the administrator of "beaulieu" on the open API: its bed-exit feature tile, a moved room
// saved from the rows, and, on a narrow screen, a card's bed-exit switch, each held by the server.
TEST_F(CareUnitsScreenDemoTest, EditsAUnitOnTheOpenApi) {
  signInAdmin("beaulieu");
  wire();
  locator.registerSingleton<ulvi::UpdateDetectionSettingsUseCaseInterface>(
      std::make_shared<ulvi::usecase::UpdateDetectionSettingsUseCase>());
  open();
  const auto* ground = onServer("beaulieu", "Rez-de-jardin");
  ASSERT_TRUE(ground);
  const std::string unitOid = ground->oid;
  auto held = [&] { return server->state().roomset(unitOid); };
  auto openPanel = [&] {
    ui::test::find<Gtk::Button>(*itemOf("Rez-de-jardin"), "careUnitEditButton").clicked();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
    return &newest<Gtk::Widget>("editCareUnitDialog");
  };
  auto* panel = openPanel();
  EXPECT_TRUE(ui::test::findAll(*panel, "roomsColumn:tevra.ltm_detection").empty());
  EXPECT_FALSE(ui::test::find<Gtk::Widget>(*panel, "care_unit_edit_always_available").get_visible());
  ASSERT_TRUE(ui::test::find<Gtk::Widget>(*panel, "care_unit_edit_bed_exit").get_visible());
  ui::test::find<Gtk::Button>(*panel, "care_unit_edit_bed_exitSwitch").clicked();
  pumpUntil([&] { return held()->featureBedexitEnabled == std::optional<bool>(false); });
  EXPECT_EQ(held()->label, "Rez-de-jardin");
  settle();
  ui::test::find<Gtk::Button>(*panel, "care_unit_edit_bed_exitSwitch").clicked();  // on again, for the cards
  pumpUntil([&] { return held()->featureBedexitEnabled == std::optional<bool>(true); });

  auto store = locator.get<care_units::EditCareUnitStore>();
  const std::vector<std::string> before = held()->roomOids;
  ASSERT_GE(before.size(), 2u);
  store->handleLocalRoomReorder(1, 0);  // what a drop of the second row on the first one's upper half reports
  settle();
  ui::test::find<Gtk::Button>(*panel, "roomsSaveButton").clicked();
  pumpUntil([&] { return !store->hasUnsavedPositionChanges(); });
  EXPECT_EQ(held()->roomOids.at(0), before[1]);
  EXPECT_EQ(held()->roomOids.at(1), before[0]);

  ui::test::find<Gtk::Button>(*panel, "care_unit_edit_dialog_dismiss_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });
  resize(599, 800);
  settle();
  panel = openPanel();
  const std::string roomOid = held()->roomOids.at(0);
  ASSERT_TRUE(server->state().room(roomOid)->bedExitDetection);
  auto& card = ui::test::find<Gtk::Widget>(*panel, "room_card_" + roomOid);
  EXPECT_TRUE(ui::test::findAll(card, "roomLtmSwitch").empty());
  ui::test::find<Gtk::Button>(card, "roomBedExitSwitch").clicked();
  pumpUntil([&] { return !server->state().room(roomOid)->bedExitDetection; });
}

}  // namespace
}  // namespace tevra::admin::test
