// The room details dialog on the display against the loopback server: the care-unit move, the rename, the
// sensor switch and the spoken texts, with the dialog's banner.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/tevra/presentation/features/kiosk/room_details_dialog/support/room_details_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/room_details_dialog_body.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::kiosk::details {
namespace {

using base::async::Millis;
using base::json::Json;
using tevra::test::Reply;
using Channels = std::vector<std::shared_ptr<ulvi::ObservableNotificationChannel>>;

// Puts the dialog in an OverlayHost inside a real GTK window, on top of the loopback fixture. Work
// moves on two loops, the scheduler and GLib, so a test has to go through settle() to see the
// effect of what it did. open() shows the dialog, click() presses a keyed button, and shows()
// waits for the banner.
class RoomDetailsDialogViewTest : public test::RoomDetailsTest {
 protected:
  RoomDetailsDialogViewTest() {
    // held() returns a const reference, so this takes a copy, changes it and sets the whole record
    // back on the room.
    auto record = held(room);
    record.sensor->settings->enableFallDetection = true;
    room->SourceDTO_Rooms().set(coreUrl, record);
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // The default size takes effect only once the loop has handled the allocation. The result is
    // dropped, so a display that does not give this width costs the five-second bound and the test
    // goes on.
    settle([&] { return host->get_allocated_width() == 1280; });
  }
  ~RoomDetailsDialogViewTest() override {
    // The order matters: the dialogs close first, then the loops run for 50 ms so that what the
    // closing started can finish, and the host leaves the window before it is destroyed.
    host->closeAllDialogs();
    settle([] { return false; }, Millis(50));
    window.remove();
    host.reset();
  }

  // Each poll runs the scheduler's ready work, flushes the UI and then asks `done`. The result
  // tells whether that came true within `bound`. A predicate that is always false turns the call
  // into a plain wait of that length.
  template <class Done>
  bool settle(Done done, Millis bound = Millis(5000)) {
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

  std::shared_ptr<ulvi::ObservableNotificationChannel> channel(const std::string& lang) {
    auto c = std::make_shared<ulvi::ObservableNotificationChannel>();
    // The label "org" is that of the fixture's organization, so these channels count as its own
    // and only the language varies.
    c->updateSourceDTONotificationChannel(coreUrl, Json{{"organizationLabel", "org"}, {"preferedLanguage", lang}});
    return c;
  }

  // Opens the dialog for the room; the content is the dialog's frame.
  Gtk::Widget& open(bool showSpokenTexts = false) {
    RoomDetailsDialogOptions options;
    options.showSpokenTexts = showSpokenTexts;
    // `channels` is read through a callback on this fixture, and the popup and edit stores are the
    // fixture's members, so a test can look at them from outside the dialog.
    options.services = {.fleet = fleet,
                        .channels = [this] { return channels; },
                        .editRoom = editRoom,
                        .moveRoom = std::make_shared<ulvi::usecase::MoveRoomToRoomsetUseCase>(),
                        .sensorSwitch = {},
                        .popup = popup,
                        .isKarvoAdmin = [] { return false; }};
    options.summary = [](RoomPtr) { return std::make_unique<Gtk::Label>("summary"); };
    options.notifications = [](RoomPtr) { return std::make_unique<Gtk::Label>("notifications"); };
    options.width = [] { return 1280.0; };
    // The task is kept in a member because the dialog outlives this call; its readiness is how a
    // test learns that the dialog has ended.
    opened = std::make_unique<base::async::Task<void>>(showRoomDetailsDialog(*host, room, std::move(options)));
    // dialogFrame(0) is dereferenced next, so the dialog must be there. EXPECT is used because
    // ASSERT needs a function returning void.
    EXPECT_TRUE(settle([&] { return host->dialogCount() == 1; }));
    return *host->dialogFrame(0);
  }
  template <class T>
  T& in(Gtk::Widget& root, const std::string& key) {
    return ui::test::find<T>(root, key);
  }
  // The button is looked up by key on each call, so one that the dialog has rebuilt is still
  // found. The short wait lets the handlers run before the test looks for their result.
  void click(Gtk::Widget& root, const std::string& key) {
    in<Gtk::Button>(root, key).clicked();
    settle([] { return false; }, Millis(1));
  }
  // Only the message is waited for; the type is compared once, after the message has matched.
  bool shows(const std::string& message, ulvi::TevraPopupType type) {
    return settle([&] { return popup->message() == message; }) && popup->type() == type;
  }

  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
  std::unique_ptr<base::async::Task<void>> opened;
  Channels channels;
  std::shared_ptr<ulvi::PopupStore> popup = std::make_shared<ulvi::PopupStore>(scheduler);
  std::shared_ptr<admin::care_units::EditRoomDialogStore> editRoom =
      std::make_shared<admin::care_units::EditRoomDialogStore>(
          std::make_shared<ulvi::usecase::UpdateRoomUseCase>(fleet));
};

// R1 starts in "A", so "B" is the one unit left to choose. The fixture's default answer is
// {"data":null}, which carries no room: the new unit seen below comes from refiling the room
// locally after the success.
TEST_F(RoomDetailsDialogViewTest, MovingTheRoomToAnotherCareUnit) {
  Gtk::Widget& dialog = open();
  // Stock units and the room's own are not offered.
  click(dialog, "editableCareUnitValue");
  click(dialog, "careUnitSelectionField");
  EXPECT_EQ(ui::test::findAll(dialog, "careUnitOption:_stock").size(), 0u);
  EXPECT_EQ(ui::test::findAll(dialog, "careUnitOption:A").size(), 0u);
  click(dialog, "careUnitOption:B");
  click(dialog, "editableCareUnitMove");
  ASSERT_TRUE(shows("tevra.room_moved_successfully", ulvi::TevraPopupType::success));
  ASSERT_EQ(roomPosts().size(), 1u);
  // The option is picked by its label "B", but the request names the care unit by its oid, RSB.
  EXPECT_TRUE(base::json::jsonEquals(roomPosts()[0], Json::parse(R"({"oid":"R1","roomsetOID":"RSB"})")));
  EXPECT_EQ(currentCareUnitLabel(*room), "B");
  // Both rooms lists are checked, since a room added to B without leaving A would still pass the
  // label check.
  EXPECT_TRUE(unitB->dtoRooms().contains(room));
  EXPECT_FALSE(unitA->dtoRooms().contains(room));
  // The editor follows: it shows the new unit and offers the old one.
  click(dialog, "editableCareUnitValue");
  click(dialog, "careUnitSelectionField");
  EXPECT_EQ(ui::test::findAll(dialog, "careUnitOption:A").size(), 1u);
  EXPECT_EQ(ui::test::findAll(dialog, "careUnitOption:B").size(), 0u);
}

TEST_F(RoomDetailsDialogViewTest, ARefusedMoveShowsTheUseCasesWordsAndLeavesTheRoom) {
  // The route reads `roomAnswer` at each request, so setting it at any time before the move is
  // enough.
  roomAnswer = Reply::json(R"({"code":2001})", 500);
  Gtk::Widget& dialog = open();
  click(dialog, "editableCareUnitValue");
  click(dialog, "careUnitSelectionField");
  click(dialog, "careUnitOption:B");
  click(dialog, "editableCareUnitMove");
  // A refused move shows the use case's own text with the status, where a refused rename shows a
  // general translation key.
  ASSERT_TRUE(shows("API returned status 500", ulvi::TevraPopupType::error));
  EXPECT_EQ(currentCareUnitLabel(*room), "A");
  EXPECT_TRUE(unitA->dtoRooms().contains(room));
}

TEST_F(RoomDetailsDialogViewTest, RenamingWithEnterEscapeABlankNameAndARefusal) {
  Gtk::Widget& dialog = open();
  // These references are taken once and used through all four rounds, so the test relies on the
  // dialog keeping the same widgets when it switches between name and field.
  auto& name = in<Gtk::Label>(dialog, "roomDetailNameText");
  auto& field = in<Gtk::Entry>(dialog, "roomDetailNameField");
  auto& save = in<Gtk::Button>(dialog, "roomDetailNameSave");
  EXPECT_EQ(name.get_text(), "Room 1");

  // Escape restores the name and sends nothing.
  click(dialog, "roomDetailName");
  field.set_text("Typed");
  // The key goes to the window and not straight to the field, so the field must have got the focus
  // from the click on the name.
  ui::test::sendKey(window, GDK_KEY_Escape);
  settle([] { return false; }, Millis(1));
  EXPECT_EQ(field.get_text(), "Room 1");
  EXPECT_FALSE(field.get_mapped());  // back to the name

  // A blank name is not saved.
  click(dialog, "roomDetailName");
  field.set_text("   ");
  save.clicked();
  // A wrongly sent request gets 20 ms to reach the server; checking at once could miss it.
  settle([] { return false; }, Millis(20));
  // The requests have not been cleared since the test began, so this also proves that the Escape
  // round sent nothing.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(name.get_text(), "Room 1");

  // Enter saves the trimmed name; saving is not offered twice at once.
  click(dialog, "roomDetailName");
  field.set_text("  Chambre 12 ");
  field.activate();
  // Nothing is pumped between activate() and this check, so the button is seen while the save is
  // still under way.
  EXPECT_FALSE(save.get_sensitive());
  ASSERT_TRUE(shows("tevra.room_name_saved_successfully", ulvi::TevraPopupType::success));
  EXPECT_TRUE(save.get_sensitive());
  ASSERT_EQ(roomPosts().size(), 1u);
  EXPECT_EQ(roomPosts()[0]["label"], "Chambre 12");
  EXPECT_EQ(name.get_text(), "Chambre 12");

  // A refused name gives the previous one back.
  popup->reset();
  roomAnswer = Reply::json(R"({"code":2001})", 500);
  click(dialog, "roomDetailName");
  field.set_text("Chambre 13");
  save.clicked();
  ASSERT_TRUE(shows("tevra.something_went_wrong", ulvi::TevraPopupType::error));
  EXPECT_EQ(name.get_text(), "Chambre 12");
  // The model is checked beside the two widgets, because restoring only what is displayed would
  // leave the refused name on the room.
  EXPECT_EQ(room->label(), "Chambre 12");
  EXPECT_EQ(field.get_text(), "Chambre 12");
}

TEST_F(RoomDetailsDialogViewTest, TheSensorSwitchGoesThroughItsConfirmation) {
  Gtk::Widget& dialog = open();
  EXPECT_EQ(in<Gtk::Button>(dialog, "roomDetailSensorButton").get_label(), "⏻ tevra.disable_sensor");
  // The room is on at the start, so the switch asks for enabled-off. This path has its own route,
  // and `roomAnswer` plays no part in it.
  server.route("POST", "/core/room/R1/sensor/settings/enabled-off", Reply::json(R"({"code":2001})", 500));
  click(dialog, "roomDetailSensorButton");
  // The confirmation stacks on the details as a second dialog, hence frame 1 below. A count back
  // at 1 then means that it closed and the details stayed open.
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 2; }));
  Gtk::Widget& confirm = *host->dialogFrame(1);
  EXPECT_EQ(in<Gtk::Button>(confirm, "sensorActivationConfirm").get_label(), "common.dialog.disable");
  click(confirm, "sensorActivationConfirm");
  ASSERT_TRUE(settle([&] { return host->dialogCount() == 1; }));
  EXPECT_EQ(server.requestsTo("/core/room/R1/sensor/settings/enabled-off").size(), 1u);
  EXPECT_EQ(popup->type(), ulvi::TevraPopupType::error);
  EXPECT_FALSE(popup->message().empty());
  EXPECT_TRUE(room->enabled());
}

TEST_F(RoomDetailsDialogViewTest, SavingOneSpokenTextKeepsTheOtherTwo) {
  // Set before open(), so the dialog finds French and Dutch channels and offers no English field.
  channels = {channel("fr"), channel("nl")};
  Gtk::Widget& dialog = open(true);
  click(dialog, "spokenTextToggle");
  EXPECT_EQ(ui::test::findAll(dialog, "spokenTextField:en").size(), 0u);
  click(dialog, "spokenTextValue:fr");
  in<Gtk::Entry>(dialog, "spokenTextEntry:fr").set_text(" deux ");
  click(dialog, "spokenTextSave:fr");
  ASSERT_TRUE(shows("tevra.spoken_text_saved_successfully", ulvi::TevraPopupType::success));
  ASSERT_EQ(roomPosts().size(), 1u);
  // The request carries the texts together, so "one" and "een" must be sent again beside the
  // trimmed "deux" or they would be lost. The German "eins" held in the record is not part of it.
  EXPECT_TRUE(base::json::jsonEquals(roomPosts()[0]["spokenTextOverride"],
                                     Json::parse(R"({"en":"one","fr":"deux","nl":"een"})")))
      << roomPosts()[0].dump();
  EXPECT_EQ(in<Gtk::Label>(dialog, "spokenTextLanguage:fr").get_text(), "Français");
}

TEST_F(RoomDetailsDialogViewTest, ChannelsWithoutTheThreeLanguagesStillOfferEnglish) {
  // German is not one of the offered languages, so the result is the same as with no channel:
  // English alone.
  channels = {channel("de")};
  Gtk::Widget& dialog = open(true);
  click(dialog, "spokenTextToggle");
  EXPECT_EQ(ui::test::findAll(dialog, "spokenTextField:en").size(), 1u);
  EXPECT_EQ(ui::test::findAll(dialog, "spokenTextField:fr").size(), 0u);
  // Escape in the field restores the room's text without saving.
  click(dialog, "spokenTextValue:en");
  auto& entry = in<Gtk::Entry>(dialog, "spokenTextEntry:en");
  entry.set_text("typed");
  ui::test::sendKey(window, GDK_KEY_Escape);
  settle([] { return false; }, Millis(1));
  EXPECT_EQ(entry.get_text(), "one");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RoomDetailsDialogViewTest, AMoveThatEndsAfterTheDialogClosedShowsNothing) {
  Gtk::Widget& dialog = open();
  click(dialog, "editableCareUnitValue");
  click(dialog, "careUnitOption:B");
  // Pressed directly and not through click(), whose wait would run the GLib loop and could let the
  // answer in before the dialog closes.
  in<Gtk::Button>(dialog, "editableCareUnitMove").clicked();
  scheduler.runUntilIdle();  // the move is sent; its answer has not been read yet
  host->closeAllDialogs();
  // Moves the scheduler's time past the slide-out, so the dialog is gone without a real wait.
  scheduler.advance(ui::OverlayHost::kSlideDuration + Millis(100));  // slid out and gone
  // The move still completes and refiles the room after its dialog has gone; only the banner is
  // dropped.
  ASSERT_TRUE(settle([&] { return currentCareUnitLabel(*room) == "B"; }));
  // Gives a late banner time to appear before the message is checked.
  settle([] { return false; }, Millis(20));
  EXPECT_EQ(popup->message(), "");
}

TEST_F(RoomDetailsDialogViewTest, TheCloseButtonEndsTheDialog) {
  Gtk::Widget& dialog = open();
  click(dialog, "roomDetailCloseButton");
  EXPECT_TRUE(settle([&] { return opened->isReady(); }));
}

}  // namespace
}  // namespace tevra::kiosk::details
