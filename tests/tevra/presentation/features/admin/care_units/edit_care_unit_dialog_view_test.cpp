// The edit panel's own widgets over a live unit of the model fakes, without a server: the name field's input
// rules and Escape, the delete action following the unit's live rooms, and the open API's rooms section.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/async/task.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "tevra/presentation/features/admin/care_units/store/edit_care_unit_store.h"
#include "tevra/presentation/features/admin/care_units/view/edit_care_unit_dialog.h"
#include "tevra/presentation/features/admin/care_units/view/editable_name_field.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::care_units {
namespace {

using ulvi::test::kLogistic;
using ulvi::test::kOpen;

struct PanelWorld : ulvi::test::ModelWorld {
  // `serving` is the organization's instance: the core's logistic one, or the open API.
  explicit PanelWorld(const std::string& serving = kLogistic) : key(serving) {
    org->setOrganizationLabel("home");
    if (serving == kLogistic) {
      org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
      unit->SourceDTO_Roomset().set(key, ulvicore::Roomset{.label = "Aile Nord", .oid = "rs"});
    } else {
      org->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false});
      unit->SourceDTO_Roomset().set(key, openapi::PutRoomsetCreateRequest{.oid = "rs", .label = "Aile Nord"});
    }
    fleet->orgs.push_back(org);
    unit->setOrganizationLabel("home");
    unit->setOid("rs");
  }
  void addRoom(const std::string& oid) {
    auto r = std::make_shared<ulvi::ObservableRoom>();
    r->setOid(oid);
    if (key == kLogistic) {
      r->SourceDTO_Rooms().set(key, ulvicore::Room{.dashboardPosition = 1, .label = oid, .oid = oid});
    } else {
      r->SourceDTO_Rooms().set(key, openapi::Room{.oid = oid, .dashboardPosition = 1, .label = oid});
    }
    org->allRooms().push_back(r);
    refs.push_back(oid);
    unit->SourceDTO_RoomRefs().set(key, refs);
  }
  void removeRooms() {
    refs.clear();
    unit->SourceDTO_RoomRefs().set(key, refs);
  }
  // The panel on a window, as the screen opens it at 1280 wide.
  Gtk::Widget& open() {
    EditCareUnitStoreServices s;
    s.updateRoomset = [this](ulvi::usecase::RoomsetUpdateData) -> base::async::Task<ulvi::ChangeOutcome> {
      ++sent;
      if (!hold) co_return true;
      base::async::Completer<ulvi::ChangeOutcome> answer;
      held.push_back(answer);
      co_return co_await answer.future();
    };
    s.zoneNames = [] { return std::vector<std::string>{"Europe/Brussels"}; };
    store = std::make_shared<EditCareUnitStore>(std::move(s));
    EditCareUnitDialogOptions o;
    o.store = store;
    o.popups = popups;
    o.roomset = unit;
    o.screenWidth = 1280;
    o.currentOrganization = [this] { return org; };
    o.openRoom = [](std::shared_ptr<ulvi::ObservableRoom>) {};
    o.showFailure = [this](const ulvi::RequestFailure& f) { failures.push_back(f); };
    panel = makeEditCareUnitDialog(ui::DialogHandle(), std::move(o));
    window.add(*panel);
    window.set_default_size(1280, 800);
    window.show_all();
    ui::test::flush();
    return *panel;
  }
  ~PanelWorld() {
    if (panel) window.remove();
  }

  std::string key;
  std::shared_ptr<ulvi::ObservableOrganization> org = std::make_shared<ulvi::ObservableOrganization>();
  std::shared_ptr<ulvi::ObservableRoomset> unit = std::make_shared<ulvi::ObservableRoomset>();
  std::vector<std::string> refs;
  std::shared_ptr<EditCareUnitStore> store;
  int sent = 0;
  bool hold = false;
  std::vector<base::async::Completer<ulvi::ChangeOutcome>> held;
  std::vector<ulvi::RequestFailure> failures;
  base::async::ManualScheduler scheduler;
  std::shared_ptr<ulvi::PopupStore> popups = std::make_shared<ulvi::PopupStore>(scheduler);
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> panel;
};

TEST(EditableNameFieldView, KeepsFiftyCharactersWithoutBreaksAndEscapeSendsNothing) {
  Gtk::Window window;
  std::vector<std::string> saved;
  EditableNameFieldOptions o;
  o.currentName = [] { return std::string("Aile Nord"); };
  o.busy = [] { return false; };
  o.onSave = [&](std::string name) { saved.push_back(std::move(name)); };
  o.label = "Name";
  auto* field = editableNameField("name", std::move(o));
  window.add(*field);
  window.show_all();
  ui::test::flush();
  ui::test::find<Gtk::Button>(*field, "nameDisplay").clicked();
  ASSERT_TRUE(isEditableNameFieldEditing(*field));
  auto& input = ui::test::find<Gtk::Entry>(*field, "nameInput");
  EXPECT_EQ(input.get_text(), "Aile Nord");
  auto& counter = ui::test::find<Gtk::Label>(*field, "nameCounter");
  auto& limit = ui::test::find<Gtk::Label>(*field, "nameLimit");
  EXPECT_EQ(counter.get_text(), "9/50");
  EXPECT_FALSE(limit.get_visible());

  // A paste of 60 characters holding a tab and a line break.
  input.set_text("");
  int at = 0;
  const std::string pasted = std::string(20, 'a') + "\t" + std::string(20, 'b') + "\r\n" + std::string(17, 'c');
  input.insert_text(pasted, -1, at);
  const std::string text = input.get_text();
  EXPECT_EQ(text.size(), 50u);
  EXPECT_EQ(text, std::string(20, 'a') + std::string(20, 'b') + std::string(10, 'c'));
  // What was cut is said, with the limit; a shorter text takes the message away.
  EXPECT_EQ(counter.get_text(), "50/50");
  EXPECT_TRUE(limit.get_visible());
  input.set_text("Aile Nord");
  EXPECT_FALSE(limit.get_visible());
  EXPECT_EQ(counter.get_text(), "9/50");

  // Escape: the previous name again, nothing saved, at rest.
  input.grab_focus();
  ui::test::sendKey(window, GDK_KEY_Escape);
  ui::test::flush();
  EXPECT_FALSE(isEditableNameFieldEditing(*field));
  EXPECT_EQ(input.get_text(), "Aile Nord");
  EXPECT_TRUE(saved.empty());

  // Enter saves the text trimmed, once.
  ui::test::find<Gtk::Button>(*field, "nameDisplay").clicked();
  input.set_text("  Aile Nord Est  ");
  input.activate();
  ui::test::find<Gtk::Button>(*field, "nameSave").clicked();
  EXPECT_EQ(saved, std::vector<std::string>{"Aile Nord Est"});
  window.remove();
}

TEST(EditCareUnitDialogView, TheDeleteActionFollowsTheLiveRooms) {
  PanelWorld w;
  w.addRoom("r1");
  auto& panel = w.open();
  auto& remove = ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_delete_button");
  EXPECT_FALSE(remove.get_sensitive());
  EXPECT_EQ(ui::test::findAll(panel, "room_row_r1").size(), 1u);
  // The last room leaves the unit (a sync): the action turns enabled, the local list stays as opened.
  w.removeRooms();
  ui::test::flush();
  EXPECT_TRUE(remove.get_sensitive());
  EXPECT_EQ(ui::test::findAll(panel, "room_row_r1").size(), 1u);
  EXPECT_EQ(w.sent, 0);
}

TEST(EditCareUnitDialogView, ARenameAnsweredAfterThePanelWentTouchesNothing) {
  PanelWorld w;
  auto& panel = w.open();
  w.hold = true;
  ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_name_fieldDisplay").clicked();
  auto& input = ui::test::find<Gtk::Entry>(panel, "care_unit_edit_dialog_name_fieldInput");
  input.set_text("Aile Nord Est");
  input.activate();
  ASSERT_EQ(w.held.size(), 1u);
  EXPECT_TRUE(w.store->isLoading());
  w.window.remove();
  w.panel.reset();  // closed while the server thinks: the store is reset
  EXPECT_EQ(w.store->roomset(), nullptr);
  w.held[0].complete(true);
  EXPECT_TRUE(w.popups->message().empty());
  EXPECT_FALSE(w.store->isLoading());
}

// A save the servers did not take says why once, and loses nothing: the typed name is in the field again, ready
// to be sent as it is; a switch goes back.
TEST(EditCareUnitDialogView, AFailedSaveSaysWhyOnceAndKeepsWhatWasTyped) {
  PanelWorld w;
  auto& panel = w.open();
  w.hold = true;
  ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_name_fieldDisplay").clicked();
  auto& input = ui::test::find<Gtk::Entry>(panel, "care_unit_edit_dialog_name_fieldInput");
  input.set_text("Aile Nord Est");
  input.activate();
  ASSERT_EQ(w.held.size(), 1u);
  EXPECT_FALSE(isEditableNameFieldEditing(ui::test::find<Gtk::Widget>(panel, "care_unit_edit_dialog_name_field")));
  const ulvi::RequestFailure away{.cause = ulvi::FailureCause::unreachable};
  w.held[0].complete(away);
  ui::test::flush();
  EXPECT_TRUE(isEditableNameFieldEditing(ui::test::find<Gtk::Widget>(panel, "care_unit_edit_dialog_name_field")));
  EXPECT_EQ(input.get_text(), "Aile Nord Est");
  EXPECT_EQ(w.failures, std::vector<ulvi::RequestFailure>{away});
  EXPECT_TRUE(w.popups->message().empty());  // no success, nothing generic beside it

  auto& toggle = ui::test::find<Gtk::Button>(panel, "care_unit_edit_close_follow_upSwitch");
  toggle.clicked();
  // The edit goes on the next turn of the loop.
  for (int i = 0; i < 20 && w.held.size() < 2; ++i) ui::test::flush();
  ASSERT_EQ(w.held.size(), 2u);
  EXPECT_TRUE(w.store->editedRoomset()->featureCloseFollowUpEnabled.value_or(false));
  w.held[1].complete(away);
  ui::test::flush();
  EXPECT_FALSE(w.store->editedRoomset()->featureCloseFollowUpEnabled.value_or(false));
  EXPECT_EQ(w.failures.size(), 2u);
}

TEST(EditCareUnitDialogView, AnOpenApiOrganizationHasNoLongTermMissingOrNoBedReturnColumns) {
  for (const bool openApi : {false, true}) {
    SCOPED_TRACE(openApi ? "open API" : "core");
    PanelWorld w(openApi ? kOpen : kLogistic);
    w.addRoom("r1");
    auto& panel = w.open();
    EXPECT_EQ(ui::test::findAll(panel, "roomsColumn:tevra.ltm_detection").size(), openApi ? 0u : 1u);
    EXPECT_EQ(ui::test::findAll(panel, "roomsColumn:tevra.nbr_detection").size(), openApi ? 0u : 1u);
    EXPECT_EQ(ui::test::findAll(panel, "roomLtmSwitch").size(), openApi ? 0u : 1u);
    EXPECT_EQ(ui::test::findAll(panel, "roomNbrSwitch").size(), openApi ? 0u : 1u);
    EXPECT_EQ(ui::test::findAll(panel, "roomFallSwitch").size(), 1u);
    // The bed-exit feature tile belongs to the open API, "always available" to the core (while on).
    EXPECT_EQ(ui::test::find<Gtk::Widget>(panel, "care_unit_edit_bed_exit").get_visible(), openApi);
  }
}

// Narrowed or widened while open, the panel takes the layout of the window's new width class, as it would
// have opened there; an order being changed stays as it was.
TEST(EditCareUnitDialogView, TheLayoutFollowsTheWindowWhileOpen) {
  PanelWorld w;
  w.addRoom("r1");
  w.addRoom("r2");
  auto& panel = w.open();
  w.store->handleLocalRoomReorder(0, 2);  // r1 after r2
  struct Case {
    int width;
    bool cards, back, dismiss;
  };
  for (const auto& c :
       std::vector<Case>{{560, true, true, false}, {900, false, true, false}, {1280, false, false, true}}) {
    SCOPED_TRACE(c.width);
    w.window.resize(c.width, 800);
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      return w.window.get_allocated_width() == c.width &&
             ui::test::findAll(panel, c.cards ? "roomsCards" : "roomsList").size() == 1u;
    }));
    ui::test::flush();
    const std::string item = c.cards ? "room_card_" : "room_row_";
    std::vector<std::string> shown;
    for (const auto& key : ui::test::keys(panel))
      if (key.rfind(item, 0) == 0) shown.push_back(key.substr(item.size()));
    EXPECT_EQ(shown, (std::vector<std::string>{"r2", "r1"}));
    EXPECT_EQ(ui::test::findAll(panel, c.cards ? "roomsList" : "roomsCards").size(), 0u);
    EXPECT_TRUE(w.store->hasUnsavedPositionChanges());
    EXPECT_EQ(ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_close_button").get_visible(), c.back);
    EXPECT_EQ(ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_dismiss_button").get_visible(), c.dismiss);
    EXPECT_EQ(ui::test::find<Gtk::Button>(panel, "care_unit_edit_dialog_delete_button").get_label().empty(),
              !c.dismiss);
  }
  EXPECT_EQ(w.sent, 0);
}

}  // namespace
}  // namespace tevra::admin::care_units
