// The user edit dialog over the demonstration server: the administrator of "tilleuls" renames "medecin" and takes
// "Aile Sud" off its care units; the server holds the new name, "Aile Sud" no longer lists the user, the other
// units and "_Stock" still do. A medical administrator is offered the units that list them only; the reset link
// shows its success and leaves the form clean; a deletion from the header closes both dialogs with true and a
// refused one leaves both open; with the roomsets' server failing, the save ends with the rights message and a
// clean form. The role options follow who edits whom.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/demo/demo_state.h"
#include "tests/tevra/presentation/features/admin/support/admin_demo_fixture.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "tevra/presentation/features/admin/user/view/user_edit_dialog.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::test {
namespace {

// The tests sign in, call wire() to build the store over the demonstration server, then open() the
// dialog and drive its widgets by key. Outcomes are read on three sides: the answer kept in
// result, the store's state, and the server's own state. wire() has to come before open(), which
// hands the store to the dialog. The fields every and sessionOid may still change after wire(),
// because the store's services read them when called, while sessionSubject has to be set before
// open() looks at it.
constexpr const char* kDoctor = "medecin@tilleuls.demo.example";

class UserEditDialogDemoTest : public AdminDemoTest {
 protected:
  void wire() {
    // The broker's token is copied to the logistic address, where the deletion goes; without a
    // broker token nothing is copied, so the sign-in has to come first.
    if (auto jwt = tokens->getUserJWT(server->brokerUrl())) tokens->setUserJWT(server->logisticUrl(), *jwt);
    // The lambda asks for the addresses and services on every call rather than keeping a snapshot
    // from the time of wiring.
    auto servers = [this] {
      ulvi::usecase::AccountServers s;
      s.editionActive = true;
      s.brokerEnabled = true;
      s.broker = apiService->broker();
      s.logistic = apiService->logistic();
      s.openapi = apiService->openapi();
      s.brokerUrl = server->brokerUrl();
      s.logisticUrl = server->logisticUrl();
      s.openapiUrl = server->openapiUrl();
      return s;
    };
    locator.registerSingleton<ulvi::usecase::UpdateUserUseCase>(
        std::make_shared<ulvi::usecase::UpdateUserUseCase>(users, servers));
    locator.registerSingleton<ulvi::usecase::DeleteUserUseCase>(
        std::make_shared<ulvi::usecase::DeleteUserUseCase>(fleet, users, servers));
    locator.registerSingleton<ulvi::usecase::UpdateUserRightsUseCase>(
        std::make_shared<ulvi::usecase::UpdateUserRightsUseCase>());
    user::registerUsersScreenStore(locator);
    // The two session answers are replaced before the services are moved into the store;
    // afterwards a test can steer them through the captured fields alone.
    auto services = user::userEditDialogServices(locator);
    // The fixture's session is no login store: the grants are those of the user signed in here.
    services.mayGrantEveryCareUnit = [this] { return every; };
    services.sessionOid = [this] { return sessionOid; };
    store = std::make_shared<user::UserEditDialogStore>(std::move(services));
    show(std::make_unique<Gtk::Box>());
  }
  // Three rounds, because flushing GTK may queue work on the scheduler and that work may change
  // widgets again. It waits for no particular outcome, so tests use pumpUntil for anything the
  // server has to answer.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      ui::test::flush();
    }
  }
  // Looks in the client's user store, not on the server, and throws for an unknown address so that
  // a test never goes on with a null user.
  std::shared_ptr<ulvi::ObservableUlviUser> listed(const std::string& email) {
    for (const auto& u : users->users().toVector())
      if (u->email() == email) return u;
    throw std::runtime_error("not listed: " + email);
  }
  // Opens the dialog for `email`; `result` receives its answer.
  void open(const std::string& email) {
    user::UserEditDialogOptions o;
    o.store = store;
    o.scheduler = &scheduler_;
    // With no sessionSubject the option stays unset and the dialog keeps its own way of finding
    // the session.
    if (sessionSubject) o.session = [this] { return std::make_pair(sessionSubject, false); };
    // Stands in for the real request: it records the address and completes at once, so the dialog
    // sees a success and nothing is sent from here.
    o.resetPassword = [this](ulvi::ResetPasswordRequestParams p) -> base::async::Task<void> {
      resets.push_back(p.email);
      co_return;
    };
    // Tests open the dialog more than once; a done left true from the previous round would end the
    // next wait at once, with the old answer.
    result.reset();
    done = false;
    // The task is detached and stays suspended until the dialog is answered, which lets the test
    // go on clicking meanwhile.
    run(user::showUserEditDialog(*host, locator, listed(email), o)).detach();
    pumpUntil([&] { return host->dialogCount() == 1; });
    settle();
  }
  // done is kept apart from result because an empty result is a real answer: closing an unchanged
  // form gives std::nullopt, which would otherwise look like a dialog still open.
  base::async::Task<void> run(base::async::Task<std::optional<bool>> shown) {
    result = co_await shown;
    done = true;
  }
  // Takes the last match, so that with several widgets under one key the latest in the tree is
  // used. The cast is unchecked: T must be the widget's real type or a base of it.
  template <class T>
  T& newest(const std::string& key) {
    auto all = ui::test::findAll(*host, key);
    if (all.empty()) throw std::runtime_error("no " + key);
    return *static_cast<T*>(all.back());
  }
  // Walks the chips by number from 0 until one's accessible name contains the label. Running out
  // of numbers fails the test, but the assertion returns from this helper alone and the caller
  // goes on.
  void removeUnit(const std::string& label) {
    for (int n = 0;; ++n) {
      auto chips = ui::test::findAll(*host, "user_edit_dialog_care_unitsChipRemove:" + std::to_string(n));
      ASSERT_FALSE(chips.empty()) << label;
      if (chips.back()->get_accessible()->get_name().find(label) == std::string::npos) continue;
      static_cast<Gtk::Button*>(chips.back())->clicked();
      settle();
      return;
    }
  }
  // Gives the labels in the server's order, including "_Stock", which the dialog does not show
  // among the care units. An unknown address gives an empty list.
  std::vector<std::string> unitsListing(const std::string& email) {
    const auto* person = server->state().user(email);
    std::vector<std::string> out;
    for (const auto* rs : server->state().roomsetsOf("tilleuls"))
      if (person && server->state().personHasRights(*rs, *person)) out.push_back(rs->label);
    return out;
  }
  void save() {
    newest<Gtk::Button>("user_edit_dialog_save_button").clicked();
    // The click runs its handlers before returning, so the saving flag is expected to be up by the
    // time this wait first looks at it.
    pumpUntil([&] { return !store->isSaving(); });
    settle();
  }

  bool every = true;
  std::optional<std::string> sessionOid;
  std::optional<user::AdminSubject> sessionSubject;
  std::shared_ptr<user::UserEditDialogStore> store;
  std::vector<std::string> resets;
  std::optional<bool> result;
  bool done = false;
};

TEST_F(UserEditDialogDemoTest, RenamesAndWithdrawsOneUnitOnTheCore) {
  signInAdmin();
  wire();
  ASSERT_EQ(unitsListing(kDoctor), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris", "_Stock"}));
  // A colleague's units are noted beforehand, to show that withdrawing one user leaves the others'
  // rights as they were.
  const auto nordBefore = unitsListing("infirmier@tilleuls.demo.example");
  open(kDoctor);
  EXPECT_FALSE(newest<Gtk::Button>("user_edit_dialog_save_button").get_sensitive());
  EXPECT_FALSE(user::fieldEntry(newest<Gtk::Widget>("user_edit_dialog_email_field")).get_sensitive());
  // The surrounding spaces are deliberate: the server must end up with "Bérénice", trimmed.
  user::fieldEntry(newest<Gtk::Widget>("user_edit_dialog_first_name_field")).set_text(" Bérénice ");
  removeUnit("Aile Sud");
  EXPECT_TRUE(newest<Gtk::Button>("user_edit_dialog_save_button").get_sensitive());
  save();
  pumpUntil([&] { return done; });
  EXPECT_EQ(result, std::optional<bool>(true));
  EXPECT_EQ(server->state().user(kDoctor)->firstName, "Bérénice");
  // "_Stock" must survive although the form never lists it: a save that wrote back just the
  // visible units would drop it.
  EXPECT_EQ(unitsListing(kDoctor), (std::vector<std::string>{"Aile Nord", "Unité Iris", "_Stock"}));
  EXPECT_EQ(unitsListing("infirmier@tilleuls.demo.example"), nordBefore);

  // The reset link: its success, and the form stays clean.
  open(kDoctor);
  newest<Gtk::Button>("user_edit_dialog_send_reset_link").clicked();
  settle();
  EXPECT_EQ(resets, (std::vector<std::string>{kDoctor}));
  EXPECT_FALSE(store->isFormDirty());
  EXPECT_EQ(newest<Gtk::Label>("tevraPopupMessage").get_text(), ui::tr("tevra.password_reset_link_sent_success"));
  newest<Gtk::Button>("user_edit_dialog_close_button").clicked();
  pumpUntil([&] { return done; });
  // The three answers differ: true after a save, false when changes are abandoned, and nothing
  // when a clean form is closed.
  EXPECT_EQ(result, std::nullopt);
}

TEST_F(UserEditDialogDemoTest, AMedicalAdministratorIsOfferedTheirOwnUnitsOnly) {
  signInAdmin();
  wire();
  every = false;
  sessionOid = server->state().user("medadmin@tilleuls.demo.example")->oid;
  open(kDoctor);
  EXPECT_EQ(store->availableCareUnits(), (std::vector<std::string>{"Aile Nord"}));
  // The choice keeps units this administrator cannot offer: "Aile Sud" and "Unité Iris" stay
  // selected though "Aile Nord" alone is available.
  EXPECT_EQ(store->selectedCareUnits(), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris"}));
}

TEST_F(UserEditDialogDemoTest, AChangedFormAsksBeforeClosingAndACleanOneDoesNot) {
  signInAdmin();
  wire();
  open(kDoctor);
  auto& first = user::fieldEntry(newest<Gtk::Widget>("user_edit_dialog_first_name_field"));
  first.set_text("Alix ");
  settle();
  // × asks; "tevra.stay" keeps what was typed.
  newest<Gtk::Button>("user_edit_dialog_close_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 2; });
  newest<Gtk::Button>("cancelButton").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  settle();
  EXPECT_EQ(first.get_text(), "Alix ");
  EXPECT_FALSE(done);
  // Escape asks too; "tevra.leave" closes with false and sends nothing.
  EXPECT_TRUE(host->attemptPop());  // the Escape nothing in the window took
  pumpUntil([&] { return host->dialogCount() == 2; });
  newest<Gtk::Button>("confirmButton").clicked();
  pumpUntil([&] { return done; });
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_NE(server->state().user(kDoctor)->firstName, "Alix ");
  // Undone by hand, the form is clean: Cancel closes at once with nothing.
  open(kDoctor);
  auto& again = user::fieldEntry(newest<Gtk::Widget>("user_edit_dialog_first_name_field"));
  const std::string name = again.get_text();
  // Typing "x" and restoring the text shows that the form is compared with its starting values,
  // not marked changed by the mere act of editing.
  again.set_text(name + "x");
  again.set_text(name);
  settle();
  EXPECT_FALSE(newest<Gtk::Button>("user_edit_dialog_save_button").get_sensitive());
  newest<Gtk::Button>("user_edit_dialog_cancel_button").clicked();
  pumpUntil([&] { return done; });
  EXPECT_EQ(result, std::nullopt);
}

TEST_F(UserEditDialogDemoTest, TheRoleOptionsFollowWhoEditsWhom) {
  signInAdmin();
  wire();
  // Reads the cards in the order Medical, Admin, Medical Admin, so {true, false, true} means that
  // Admin alone is refused.
  auto sensitive = [&] {
    std::vector<bool> out;
    for (const char* card : {"Medical", "Admin", "Medical Admin"})
      out.push_back(newest<Gtk::Widget>(std::string("user_edit_dialog_role:") + card).get_sensitive());
    return out;
  };
  const auto* doctor = server->state().user(kDoctor);
  // Editing oneself: every role option is disabled.
  sessionSubject = user::AdminSubject{doctor->oid, doctor->username, doctor->username, 4};
  open(kDoctor);
  EXPECT_EQ(sensitive(), (std::vector<bool>{false, false, false}));
  newest<Gtk::Button>("user_edit_dialog_close_button").clicked();
  pumpUntil([&] { return done; });
  // A medical administrator: Medical and Medical Admin, not Admin.
  sessionSubject = user::AdminSubject{"someone-else", "med@x", "med@x", 11};
  open(kDoctor);
  EXPECT_EQ(sensitive(), (std::vector<bool>{true, false, true}));
  newest<Gtk::Button>("user_edit_dialog_close_button").clicked();
  pumpUntil([&] { return done; });
}

TEST_F(UserEditDialogDemoTest, FailingRoomsetsGiveTheRightsMessageAndACleanForm) {
  signInAdmin();
  wire();
  open(kDoctor);
  user::fieldEntry(newest<Gtk::Widget>("user_edit_dialog_last_name_field")).set_text("Martin");
  removeUnit("Unité Iris");
  // The user's record and the care units live on the broker: it fails once the profile is written.
  auto saving = store->saveUser(listed(kDoctor));
  // The fault must wait for the new last name to reach the server; applied sooner, it could make
  // the profile step fail and give another error.
  pumpUntil([&] { return server->state().user(kDoctor)->lastName == "Martin"; });
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "broker"});
  pumpUntil([&] { return saving.isReady(); });
  server->liftFaults();
  EXPECT_EQ(saving.get(), user::SaveUserResult::failure(user::SaveUserError::rightsUpdateFailed));
  EXPECT_FALSE(store->isFormDirty());
  // The refused rights step leaves all four units in place, so "Unité Iris" still lists the doctor
  // although its chip was removed.
  EXPECT_EQ(unitsListing(kDoctor), (std::vector<std::string>{"Aile Nord", "Aile Sud", "Unité Iris", "_Stock"}));
  EXPECT_EQ(host->dialogCount(), 1);
}

TEST_F(UserEditDialogDemoTest, DeletionFromTheHeaderClosesBothWithTrue) {
  signInAdmin();
  wire();
  // Refused: both stay open.
  server->applyFault(tevra::demo::DemoFault{.kind = tevra::demo::FaultKind::serverErrors, .server = "logistic"});
  open(kDoctor);
  newest<Gtk::Button>("user_edit_dialog_delete_button").clicked();
  pumpUntil([&] { return host->dialogCount() == 2; });
  settle();
  newest<Gtk::Button>("user_delete_confirm_button").clicked();
  // The end of the attempt is read from the users screen's store, since a refusal closes nothing
  // that could be waited for.
  pumpUntil([&] { return !locator.get<user::UsersScreenStore>()->isDeletingUser(); });
  settle();
  EXPECT_EQ(host->dialogCount(), 2);
  EXPECT_FALSE(done);
  server->liftFaults();
  // The same confirmation is used again, so a refused deletion can be retried without reopening
  // anything.
  newest<Gtk::Button>("user_delete_confirm_button").clicked();
  pumpUntil([&] { return done; });
  settle();
  EXPECT_EQ(result, std::optional<bool>(true));
  // The answer can arrive before the host has removed both dialogs, so their disappearance is
  // awaited separately.
  pumpUntil([&] { return host->dialogCount() == 0; });
  EXPECT_EQ(server->state().user(kDoctor), nullptr);
}

}  // namespace
}  // namespace tevra::admin::test
