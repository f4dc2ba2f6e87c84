// The notification channel dialog over the demonstration server: a new call channel typed in and saved is held
// by the server and the dialog closes with true 2 s later (virtual time); a changed form asks before closing,
// Escape included, "tevra.stay" keeps what was typed and "tevra.leave" closes with no result; a refused save or
// deletion keeps the dialogs open; a channel test runs to its completed step on the server's script; the push
// settings dialog over this desktop's push service.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "tests/faults/support/demo_carer.h"
#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_edit_dialog.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "tevra/presentation/features/admin/notifications/component/one_signal_dialogs.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/error_display_service.h"

namespace tevra::admin::test {
namespace {

using notifications::NotificationEditDialogStore;

// Drives the real dialogs through their widget keys and checks the outcome in up to three places:
// the widgets, the dialog's store and the demonstration server's own state. open() signs in and
// builds the store, openDialog() hands that store to the dialog, and the returned task becomes
// ready once the dialog has closed. The store and the dialog share scheduler_, so a delay passes
// when a test advances it, while answers from the server are awaited with pumpUntil. open() has to
// come first, because openDialog() passes store.get(), which is null until then.
class NotificationEditDialogDemoTest : public AdminDemoTest {
 protected:
  void open(const std::string& organization) {
    signInAdmin(organization);
    notifications::NotificationEditDialogServices s;
    // The callbacks read fleet and locator when they are called, so they must not outlive the
    // fixture. The store that holds them is a member of this class and is destroyed before the
    // inherited members they use.
    s.currentOrganization = [this] { return fleet->currentOrganization(); };
    s.allRooms = [this] { return fleet->allRooms(); };
    s.isKarvoAdmin = [] { return false; };
    s.userRole = [] { return std::optional<std::int64_t>(4); };
    s.locale = [] { return std::string("fr"); };
    s.createNotificationChannel = [this] { return locator.get<ulvi::usecase::CreateNotificationChannelUseCase>(); };
    s.updateNotificationChannel = [this] { return locator.get<ulvi::usecase::UpdateNotificationChannelUseCase>(); };
    // The store gets a null push store; the push settings are tested through their own dialog,
    // which does not use this store.
    s.oneSignalStore = [] { return std::shared_ptr<ulvi::OneSignalStore>(); };
    // The same scheduler goes to the dialog in openDialog(), so one advance moves the timers of
    // both.
    s.scheduler = &scheduler_;
    store = std::make_unique<NotificationEditDialogStore>(std::move(s));
    show(std::make_unique<Gtk::Box>());
  }

  // Returns the pending task without waiting for a result: not ready means the dialog is still
  // open. The dialog gets plain pointers to the store, the channels and the scheduler, so these
  // must live as long as it does. The settle() lets the dialog be built, so a test can look up its
  // widgets straight away.
  base::async::Task<std::optional<bool>> openDialog(std::shared_ptr<ulvi::ObservableNotificationChannel> channel,
                                                    bool isNew) {
    auto task = notifications::showNotificationEditDialog(*host, std::move(channel), isNew,
                                                          {store.get(), channels.get(), &scheduler_, testServices()});
    settle();
    return task;
  }
  // The test's request and status poll on the signed-in administrator's broker session.
  ulvi::usecase::NotificationChannelServices testServices() {
    ulvi::usecase::NotificationChannelServices s;
    // Built afresh on each call, so the broker session is the one held at that moment. Without an
    // apiService the broker stays unset while its URL is still filled in.
    s.servers = [this] {
      ulvi::usecase::AccountServers a;
      a.editionActive = a.brokerEnabled = true;
      if (apiService) a.broker = apiService->broker();
      a.brokerUrl = server->brokerUrl();
      return a;
    };
    s.fleet = [this] { return fleet; };
    s.userJwt = [this](const std::string& url) { return tokens->getUserJWT(url); };
    s.http = [] { return tevra::faults::loopbackHttp(); };
    return s;
  }
  // Gives an empty string when no snack bar is up, so a test can poll for a text before the first
  // message appears.
  std::string snack() {
    if (!host->snackBar()) return {};
    return ui::test::find<Gtk::Label>(*host->snackBar(), "snackBarMessage").get_text();
  }
  // Scheduled work goes first because it may change widgets; the flush then lets GTK handle those
  // changes. In the other order the widgets could still show the earlier state.
  void settle() {
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  template <class T>
  T& find(const std::string& key) {
    return ui::test::find<T>(*host, key);
  }
  // Answers whether a key is present at all, for widgets that may rightly be missing. A hidden
  // widget still counts, so visibility needs its own check.
  bool has(const std::string& key) { return !ui::test::findAll(*host, key).empty(); }
  // The client's view of a channel, as the channel store holds it: the first with this label, or
  // null. held() is the counterpart that looks at the server, and comparing by label in both is
  // what shows whether an edit got through.
  std::shared_ptr<ulvi::ObservableNotificationChannel> seeded(const std::string& label) {
    for (const auto& c : channels->observableNotificationChannels())
      if (c->label() == label) return c;
    return nullptr;
  }
  // The pointer leads into the server's own list, so it should be looked up again after any step
  // that can add or remove channels.
  const demo::DemoChannel* held(const std::string& label) {
    for (const auto& c : server->state().channels)
      if (c.label == label) return &c;
    return nullptr;
  }

  std::unique_ptr<NotificationEditDialogStore> store;
  std::vector<std::string> serverLines;
  void configureServer(tevra::demo::DemoServerOptions& o) override {
    // Keeps the server's log lines, which can show that a request arrived even when its refusal
    // leaves the state unchanged.
    o.log = [this](const std::string& line) { serverLines.push_back(line); };
  }
  // Searches every line since the fixture began, not just those after the last step, so the text
  // must be specific enough not to match earlier traffic.
  bool serverLogged(const std::string& text) const {
    for (const auto& l : serverLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(NotificationEditDialogDemoTest, NewCallChannelIsSavedAndTheDialogClosesWithTrueTwoSecondsLater) {
  open("tilleuls");
  auto dialog = openDialog(std::make_shared<ulvi::ObservableNotificationChannel>(), true);
  ASSERT_TRUE(has("notificationEditDialog"));
  EXPECT_FALSE(has("notification_dialog_delete_button"));
  EXPECT_EQ(store->selectedEvents().peek(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(find<Gtk::Button>("notification_dialog_save_button").get_sensitive());

  find<Gtk::Entry>("notification_dialog_label_fieldEntry").set_text("Garde de jour");
  // The field takes the number without its country prefix and the store puts it in front:
  // 470123456 becomes +32470123456, the form that is later expected in the server's description.
  find<Gtk::Entry>("notification_phone_fieldEntry").set_text("470123456");
  EXPECT_EQ(store->phoneNumber(), "+32470123456");
  // One unit chosen here gives the single scope checked on the saved channel. With label, number
  // and unit in place, Save goes from insensitive to sensitive.
  find<Gtk::Button>("notification_scope_unit_switch:Aile Nord").clicked();
  ASSERT_TRUE(find<Gtk::Button>("notification_dialog_save_button").get_sensitive())
      << store->validationMessage().value_or("");
  find<Gtk::Button>("notification_dialog_save_button").clicked();
  // Moves the shared clock by half a second, then waits for the store's flag rather than for a
  // length of time, since the answer comes from the server.
  scheduler_.advance(std::chrono::milliseconds(500));
  pumpUntil([&] { return store->savedSuccessfully(); });
  const auto* channel = held("Garde de jour");
  ASSERT_TRUE(channel);
  EXPECT_NE(channel->description.find("+32470123456"), std::string::npos) << channel->description;
  ASSERT_EQ(channel->scopes.size(), 1u);
  EXPECT_FALSE(dialog.isReady());  // the success message shows for 2 s
  // The dialog's 2 s run on virtual time, so the test does not really wait; before this step the
  // task must still be pending.
  scheduler_.advance(std::chrono::milliseconds(2000));
  pumpUntil([&] { return dialog.isReady(); });
  EXPECT_EQ(dialog.get(), std::optional<bool>(true));
}

TEST_F(NotificationEditDialogDemoTest, AChangedFormAsksBeforeClosing) {
  open("tilleuls");
  const auto channel = seeded("Appel de nuit");
  ASSERT_TRUE(channel);
  auto dialog = openDialog(channel, false);
  EXPECT_TRUE(has("notification_dialog_delete_button"));
  EXPECT_EQ(find<Gtk::Entry>("notification_dialog_label_fieldEntry").get_text(), "Appel de nuit");
  find<Gtk::Entry>("notification_dialog_label_fieldEntry").set_text("Appel de nuit (bis)");
  // Cancel here and the close button further down take the same path: both ask first when the form
  // has changed.
  find<Gtk::Button>("notification_dialog_cancel_button").clicked();
  settle();
  find<Gtk::Button>("cancelButton").clicked();  // "tevra.stay"
  settle();
  EXPECT_FALSE(dialog.isReady());
  // The store and the entry are checked separately, since the question could have reset one and
  // left the other.
  EXPECT_EQ(store->name(), "Appel de nuit (bis)");
  EXPECT_EQ(find<Gtk::Entry>("notification_dialog_label_fieldEntry").get_text(), "Appel de nuit (bis)");
  find<Gtk::Button>("notification_dialog_close_button").clicked();
  settle();
  find<Gtk::Button>("confirmButton").clicked();  // "tevra.leave"
  pumpUntil([&] { return dialog.isReady(); });
  // Leaving gives no value at all, which a caller can tell apart from the true of a save.
  EXPECT_EQ(dialog.get(), std::nullopt);
  EXPECT_TRUE(held("Appel de nuit"));  // nothing was saved
}

TEST_F(NotificationEditDialogDemoTest, EscapeOnAChangedFormAsksAndOnAnUnchangedOneCloses) {
  open("tilleuls");
  auto dialog = openDialog(seeded("Appel de nuit"), false);
  find<Gtk::Entry>("notification_dialog_label_fieldEntry").set_text("Appel de nuit (bis)");
  // The key goes to the window, as a real key press would, and not to the dialog directly.
  ui::test::sendKey(*window, GDK_KEY_Escape);
  settle();
  ASSERT_TRUE(has("confirmButton"));
  find<Gtk::Button>("cancelButton").clicked();  // "tevra.stay"
  settle();
  EXPECT_FALSE(dialog.isReady());
  EXPECT_EQ(find<Gtk::Entry>("notification_dialog_label_fieldEntry").get_text(), "Appel de nuit (bis)");
  // Whether the form counts as changed depends on its values compared with those loaded, not on
  // whether it was ever edited: "Appel de nuit" to "Appel de nuit (bis)" and back is unchanged, so
  // Escape closes without asking.
  find<Gtk::Entry>("notification_dialog_label_fieldEntry").set_text("Appel de nuit");  // as loaded again
  ui::test::sendKey(*window, GDK_KEY_Escape);
  pumpUntil([&] { return dialog.isReady(); });
  EXPECT_EQ(dialog.get(), std::nullopt);
}

TEST_F(NotificationEditDialogDemoTest, RefusedSaveAndDeletionKeepTheDialogsOpen) {
  open("tilleuls");
  auto dialog = openDialog(seeded("Appel de nuit"), false);
  find<Gtk::Entry>("notification_dialog_label_fieldEntry").set_text("Appel de nuit (bis)");
  // Applied only once the dialog is open, so that sign-in and loading succeed. It is not lifted
  // before the deletion, which therefore meets the same refusal.
  server->applyFault({.kind = tevra::demo::FaultKind::serverErrors});
  find<Gtk::Button>("notification_dialog_save_button").clicked();
  scheduler_.advance(std::chrono::milliseconds(500));
  // Waits for the end of the attempt, not for success: savedSuccessfully() would not come true on
  // a refused save.
  pumpUntil([&] { return !store->isSaving(); });
  settle();
  // One message, the dialog's own, naming the cause (the texts are their keys here).
  EXPECT_EQ(ulvi::ErrorDisplayService::popupStore()->message(), "");
  EXPECT_EQ(find<Gtk::Label>("tevraPopupMessage").get_text(), "common.failure.not_saved common.failure.refused");
  EXPECT_EQ(store->name(), "Appel de nuit (bis)");
  // A refused save must leave the form marked as changed, or closing it afterwards would drop the
  // typed text without asking.
  EXPECT_TRUE(store->isFormDirty());
  EXPECT_TRUE(held("Appel de nuit"));

  find<Gtk::Button>("notification_dialog_delete_button").clicked();
  settle();
  find<Gtk::Button>("notification_delete_confirm_button").clicked();
  // A refused deletion changes nothing in the server's state, so the log is what proves the
  // request was sent.
  pumpUntil([&] { return serverLogged(" DELETE /notificationchannel/"); });
  settle();
  // Two dialogs: the edit dialog and the deletion's confirmation on top of it.
  EXPECT_EQ(host->dialogCount(), 2);
  EXPECT_FALSE(dialog.isReady());
  EXPECT_TRUE(held("Appel de nuit"));
}

TEST_F(NotificationEditDialogDemoTest, AnOpenApiOrganizationOffersNoTest) {
  open("beaulieu");
  auto dialog = openDialog(std::make_shared<ulvi::ObservableNotificationChannel>(), true);
  // The button exists but is hidden, so the check is on visibility; has() would find it.
  EXPECT_FALSE(find<Gtk::Widget>("notification_dialog_test_button").get_visible());
}

// The form as it stands is sent as a draft (nothing saved): the server hears the room and the fall's alert type,
// and the tracking follows its script to the completed step, polling every 2 s of virtual time.
TEST_F(NotificationEditDialogDemoTest, ATestOfTheFormRunsToCompleted) {
  open("tilleuls");
  auto dialog = openDialog(seeded("Appel de nuit"), false);
  auto& test = find<Gtk::Button>("notification_dialog_test_button");
  ASSERT_TRUE(test.get_visible());
  test.clicked();
  settle();
  ASSERT_TRUE(has("notificationTestConfigDialog"));
  EXPECT_FALSE(find<Gtk::Button>("notification_test_start_button").get_sensitive());  // ten rooms: none chosen
  // What is missing is said under the choices.
  auto& missing = find<Gtk::Label>("notification_test_missing");
  EXPECT_TRUE(missing.get_visible());
  EXPECT_EQ(missing.get_text(), ui::tr("admin.notification.test_config.room_missing"));
  find<Gtk::Button>("notification_test_room_dropdown").clicked();
  settle();
  // The list is a popover of the window.
  ui::test::find<Gtk::Button>(*window, "notification_test_room_dropdownItem:Chambre 201").clicked();
  settle();
  ASSERT_TRUE(find<Gtk::Button>("notification_test_start_button").get_sensitive());
  EXPECT_FALSE(missing.get_visible());
  find<Gtk::Button>("notification_test_start_button").clicked();
  pumpUntil([&] { return has("notificationTestTrackingDialog"); });
  EXPECT_TRUE(serverLogged(" (Chambre 201), alert type 5"));
  // Each pass advances one virtual second and then lets the main loop handle real answers. With a
  // poll every 2 s, two passes bring the next one; a single large jump would leave no room for the
  // answers in between.
  EXPECT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.advance(std::chrono::milliseconds(1000));
    // The step is absent until the tracking reaches it, so has() must come first: the && keeps
    // find() from running on a missing key.
    return has("notification_test_step:3") &&
           find<Gtk::Label>("notification_test_step:3").get_text() == "admin.notification.test_tracking.completed";
  }));
  EXPECT_EQ(find<Gtk::Label>("notification_test_step:2").get_text(), "admin.notification.test_tracking.ringing");
  // Ringing at 2, completed at 3 and nothing at 4 show that completion ends the list.
  EXPECT_FALSE(has("notification_test_step:4"));
  find<Gtk::Button>("notification_test_tracking_close_button").clicked();
  settle();
  EXPECT_FALSE(has("notificationTestTrackingDialog"));
  EXPECT_FALSE(dialog.isReady());
  EXPECT_TRUE(find<Gtk::Button>("notification_dialog_test_button").get_sensitive());
  EXPECT_FALSE(store->isFormDirty());  // nothing was saved or changed
}

// A channel whose record cannot be read is neither saved nor tested: the footer says why and Test is off.
TEST_F(NotificationEditDialogDemoTest, AnUnreadableChannelCanBeNeitherTestedNorSaved) {
  open("tilleuls");
  auto channel = std::make_shared<ulvi::ObservableNotificationChannel>();
  // The record is given to the channel directly and never reaches the server. Its type is a number
  // but its repeat is the text "3", and loading it into the form fails.
  channel->updateSourceDTONotificationChannel(store->saveKey(),
                                              base::json::Json{{"id", "0b1e2c3d-0000-4000-8000-0000000000ff"},
                                                               {"apiSource", "ulvicore"},
                                                               {"label", "Illisible"},
                                                               {"type", 4},
                                                               {"repeat", "3"}});
  auto dialog = openDialog(channel, false);
  ASSERT_TRUE(store->loadFailed());
  auto& test = find<Gtk::Button>("notification_dialog_test_button");
  // Test stays visible but insensitive here, unlike for an organization that offers no test, where
  // it is hidden.
  EXPECT_TRUE(test.get_visible());
  EXPECT_FALSE(test.get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>("notification_dialog_save_button").get_sensitive());
  auto& warning = find<Gtk::Label>("notification_dialog_validation");
  EXPECT_TRUE(warning.get_visible());
  EXPECT_EQ(warning.get_text(), "admin.notification.load_failed_error");
}

// A refused test shows the answer's message in the dialog's popup; the form is as it was and can be tested again.
TEST_F(NotificationEditDialogDemoTest, ARefusedTestShowsItsMessageAndKeepsTheForm) {
  open("tilleuls");
  auto dialog = openDialog(seeded("Appel de nuit"), false);
  find<Gtk::Button>("notification_dialog_test_button").clicked();
  settle();
  find<Gtk::Button>("notification_test_room_dropdown").clicked();
  settle();
  ui::test::find<Gtk::Button>(*window, "notification_test_room_dropdownItem:Chambre 201").clicked();
  settle();
  // Limited to the broker, which carries the test request, and applied only after the room is
  // chosen, so that the steps before it work normally.
  server->applyFault({.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  find<Gtk::Button>("notification_test_start_button").clicked();
  pumpUntil([&] { return has("tevraPopupMessage"); });
  // Searched inside the edit dialog and not the whole host, which proves that the message appears
  // there. The cast below is on a reference, so it throws if the widget is not a label.
  auto& dialogPopup = ui::test::find<Gtk::Widget>(find<Gtk::Widget>("notificationEditDialog"), "tevraPopupMessage");
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(dialogPopup).get_text(), "API returned status 500");
  EXPECT_FALSE(has("notificationTestTrackingDialog"));
  EXPECT_FALSE(store->isFormDirty());
  EXPECT_EQ(store->name(), "Appel de nuit");
  EXPECT_TRUE(find<Gtk::Button>("notification_dialog_test_button").get_sensitive());
  EXPECT_FALSE(dialog.isReady());
}

// This desktop's push service keeps nothing and refuses every permission.
TEST_F(NotificationEditDialogDemoTest, PushSettingsOpenOffRefuseThePermissionAndSaveOff) {
  open("tilleuls");
  // Needs neither the store nor the channel list, only the current organization.
  auto dialog = notifications::showOneSignalSimpleDialog(
      *host, {.currentOrganization = [this] { return fleet->currentOrganization(); }});
  // The Save button is awaited before anything else is looked up, because the contents are not
  // taken to be there as soon as the call returns.
  pumpUntil([&] { return has("onesignal_save_button"); });
  for (int kind = 0; kind < 6; ++kind) EXPECT_TRUE(has("onesignal_event:" + std::to_string(kind)));  // core: six
  EXPECT_TRUE(find<Gtk::Widget>("onesignal_scope_warning").get_visible());
  EXPECT_FALSE(find<Gtk::ToggleButton>("onesignal_unit:Aile Nord").get_active());

  // Turning push on with no unit chosen stops at validation; the permission is reached only once a
  // unit is selected, so the two refusals are met in that order.
  find<Gtk::Button>("onesignal_enabled_switch").clicked();
  find<Gtk::Button>("onesignal_save_button").clicked();
  settle();
  EXPECT_EQ(snack(), "admin.channel.validation.select_at_least_one_roomset");
  find<Gtk::ToggleButton>("onesignal_unit:Aile Nord").set_active(true);
  find<Gtk::Button>("onesignal_save_button").clicked();
  // Waits for this exact text, since the validation message from the previous attempt may still be
  // showing.
  pumpUntil([&] { return snack() == "onesignal.permission_denied"; });
  EXPECT_FALSE(dialog.isReady());

  // The switch stayed on after the refusal, so this click turns it off. Saving with push off
  // succeeds without the permission, and the false result means saved as off, not cancelled.
  find<Gtk::Button>("onesignal_enabled_switch").clicked();
  find<Gtk::Button>("onesignal_save_button").clicked();
  pumpUntil([&] { return dialog.isReady(); });
  EXPECT_EQ(dialog.get(), std::optional<bool>(false));
  EXPECT_EQ(snack(), "onesignal.saved");
}

}  // namespace
}  // namespace tevra::admin::test
