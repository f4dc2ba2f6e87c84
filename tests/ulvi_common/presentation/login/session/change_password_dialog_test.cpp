// The change-password dialog on a real window over the session store and its password-change use case fake.
#include "ulvi_common/presentation/login/session/change_password_dialog.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::test::session {
namespace {

using namespace std::chrono_literals;

const std::string kCurrent = "Old-secret-1";
const std::string kNew = "New-secret-2";

// The dialog depends on two loops, the scheduler's virtual time and GTK's own events. Tests move
// both through `step`, never one alone, so that widgets have caught up with the store before they
// are read.
class ChangePasswordDialogTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    store_ = &makeStore();
    // Must come before `open()`: this is the account whose address the forgotten-password test
    // expects to see used.
    holdUser(kLogistic, makeUser("nurse@home.test", 2));
    host_->setContent(std::make_unique<Gtk::Label>("page"));
    window_.set_default_size(1280, 800);
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  // The order matters. Dialogs close first and their tasks finish while the host still exists; the
  // window then lets go of the host before it is destroyed, and the base fixture comes down last.
  void TearDown() override {
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
    host_.reset();
    SessionTest::TearDown();
  }
  // The step of 0 ms lets the dialog's widgets come into being, so `find` can be used right away.
  // The returned task stays unfinished for as long as the dialog is open.
  base::async::Task<void> open() {
    auto dialog = ulvi::showChangePasswordDialog(*host_, *store_);
    step(0ms);
    return dialog;
  }
  void step(base::async::Millis d) {
    advance(d);
    ui::test::flush();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  // Searches with `findAll`, since finding nothing is an ordinary answer here.
  bool present(std::string_view key) { return !ui::test::findAll(*host_, key).empty(); }
  void type(const std::string& current, const std::string& next, const std::string& confirmation) {
    find<Gtk::Entry>("changePasswordCurrentField").set_text(current);
    find<Gtk::Entry>("changePasswordNewField").set_text(next);
    find<Gtk::Entry>("changePasswordConfirmField").set_text(confirmation);
  }
  std::string popupText() { return find<Gtk::Label>("tevraPopupMessage").get_text(); }
  bool capturedAnyPassword() const { return printed(kCurrent) || printed(kNew); }

  ulvi::UserStore* store_ = nullptr;
  ui::PanelController panel_;
  // Held by pointer so that `TearDown` can destroy it before the window and the base fixture. It
  // is built from `panel_`, which has to be declared above it.
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(ChangePasswordDialogTest, InvalidEntriesSendNothingAndShowTheirErrors) {
  auto dialog = open();
  struct Case {
    const char* name;
    std::string current, next, confirmation;
    const char* field;
    std::string error;
  };
  // Each row breaks one rule. In the last one the new password and its confirmation are both empty
  // and so agree, which leaves the error to the new field rather than to the confirmation.
  const Case cases[] = {
      {"current too short", "12345", kNew, kNew, "changePasswordCurrentFieldError",
       ui::tr(ulvi::FieldsValidatorStore::kPasswordTooShort)},
      {"confirmation off by one", kCurrent, kNew, kNew + "x", "changePasswordConfirmFieldError",
       ui::tr("common.dialog.error_password_mismatch")},
      {"new empty", kCurrent, "", "", "changePasswordNewFieldError",
       ui::tr(ulvi::FieldsValidatorStore::kNewPasswordEmpty)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    type(c.current, c.next, c.confirmation);
    find<Gtk::Button>("changePasswordSubmitButton").clicked();
    step(0ms);
    EXPECT_TRUE(changePassword_->calls.empty());
    EXPECT_TRUE(find<Gtk::Label>(c.field).get_visible());
    EXPECT_EQ(find<Gtk::Label>(c.field).get_text(), c.error);
    EXPECT_FALSE(dialog.isReady());
  }
  // The server decides on the new password: "a" is sent.
  type(kCurrent, "a", "a");
  EXPECT_EQ(find<Gtk::Label>("changePasswordConfirmFieldError").get_text(), "");  // its line kept, empty
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  step(0ms);
  ASSERT_EQ(changePassword_->calls.size(), 1u);
  // The length rule holds for the current password only: "12345" was refused there, while a new
  // password of one character goes out.
  EXPECT_EQ(changePassword_->calls[0].newPassword, "a");
}

TEST_F(ChangePasswordDialogTest, ASuccessClosesTheDialogAndShowsThePopupForThreeSeconds) {
  changePassword_->answer.delay = 1s;
  auto dialog = open();
  type(kCurrent, kNew, kNew);
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  // Starts the change without letting its 1 s delay pass, so the checks below see the dialog in
  // the middle of it.
  step(0ms);
  // While the change runs: entries disabled, the progress indicator instead of the buttons, no second send.
  EXPECT_TRUE(store_->isPasswordChanging());
  EXPECT_TRUE(find<Gtk::Spinner>("changePasswordSpinner").get_visible());
  // `is_visible` also takes the parents into account, so the button counts as hidden when the row
  // around it is.
  EXPECT_FALSE(find<Gtk::Button>("changePasswordSubmitButton").is_visible());
  EXPECT_FALSE(find<Gtk::Entry>("changePasswordCurrentField").get_sensitive());
  // Enter in the last field is a second way to submit, and it must be blocked during a change just
  // as the button is. The single call counted below covers both.
  find<Gtk::Entry>("changePasswordConfirmField").activate();
  step(1s);
  ASSERT_EQ(changePassword_->calls.size(), 1u);
  EXPECT_EQ(changePassword_->calls[0].oldPassword, kCurrent);
  EXPECT_EQ(changePassword_->calls[0].newPassword, kNew);
  EXPECT_TRUE(dialog.isReady());
  EXPECT_FALSE(store_->isPasswordChanging());
  EXPECT_EQ(popupText(), ui::tr("tevra.password_changed_successfully"));
  // The popup appears when the change ends. It must still be there after 2999 ms and be gone 1 ms
  // later, which pins its life to 3 s exactly.
  step(2999ms);
  EXPECT_TRUE(present("changePasswordResultPopup"));
  step(1ms);
  EXPECT_FALSE(present("changePasswordResultPopup"));
  EXPECT_FALSE(capturedAnyPassword());
}

TEST_F(ChangePasswordDialogTest, AChangeOnSomeServersOnlyWarnsNamingTheOthers) {
  // The change itself still succeeds, so the dialog closes as after a full success and only the
  // popup's text differs.
  changePassword_->answer.result.failedServers = {"OpenAPI", "Broker"};
  auto dialog = open();
  type(kCurrent, kNew, kNew);
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  step(0ms);
  EXPECT_TRUE(dialog.isReady());
  const std::string text = popupText();
  // The servers are named in the order of the result, joined by a comma and a space.
  EXPECT_NE(text.find("OpenAPI, Broker"), std::string::npos) << text;
  EXPECT_NE(text, ui::tr("tevra.password_changed_successfully"));
  // Closed by hand: gone at once, and the end of its 3 s does nothing more.
  find<Gtk::Button>("tevraPopupClose").clicked();
  step(0ms);
  EXPECT_FALSE(present("changePasswordResultPopup"));
  step(3s);
  EXPECT_FALSE(present("changePasswordResultPopup"));
}

TEST_F(ChangePasswordDialogTest, AFailedChangeKeepsTheDialogOpenAsTypedAndMovesNoField) {
  changePassword_->answer.failure = "Old password incorrect";
  auto dialog = open();
  step(1s);                // slid in
  window_.check_resize();  // and laid out, as a dialog a person types into is, whatever the frame clock did
  // Gives the top and bottom edge of a widget in the host's coordinates, so that comparing two
  // results notices a move as well as a change in height.
  const auto rows = [this](Gtk::Widget& w) {
    int x = 0, y = 0;
    EXPECT_TRUE(w.translate_coordinates(*host_, 0, 0, x, y));
    return std::pair{y, y + w.get_allocated_height()};
  };
  const auto fieldsBefore = std::pair{rows(find<Gtk::Entry>("changePasswordCurrentField")),
                                      rows(find<Gtk::Entry>("changePasswordConfirmField"))};
  type(kCurrent, kNew, kNew);
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  step(0ms);
  EXPECT_FALSE(dialog.isReady());
  EXPECT_FALSE(store_->isPasswordChanging());
  // The popup shows the general text, not the "Old password incorrect" that the use case failed
  // with.
  EXPECT_EQ(popupText(), ui::tr("tevra.password_change_error"));
  // The refusal lies over the window where no field is; the fields stay where they were.
  window_.check_resize();
  // Layout is forced before and after this step, so a resize queued on either side is already in
  // the positions compared below.
  step(0ms);
  window_.check_resize();
  EXPECT_EQ(rows(find<Gtk::Entry>("changePasswordCurrentField")), fieldsBefore.first);
  EXPECT_EQ(rows(find<Gtk::Entry>("changePasswordConfirmField")), fieldsBefore.second);
  int x = 0, y = 0;
  auto& popup = find<Gtk::Widget>("changePasswordResultPopup");
  ASSERT_TRUE(popup.translate_coordinates(*host_, 0, 0, x, y));
  // The popup and the widgets are all measured against `host_`; the rectangles can be compared
  // only because they share that origin.
  const Gdk::Rectangle popupAt(x, y, popup.get_allocated_width(), popup.get_allocated_height());
  for (const char* field : {"changePasswordCurrentField", "changePasswordNewField", "changePasswordConfirmField",
                            "changePasswordSubmitButton"}) {
    auto& w = find<Gtk::Widget>(field);
    ASSERT_TRUE(w.translate_coordinates(*host_, 0, 0, x, y));
    EXPECT_FALSE(popupAt.intersects(Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height()))) << field;
  }
  EXPECT_EQ(find<Gtk::Entry>("changePasswordNewField").get_text(), kNew);
  EXPECT_TRUE(find<Gtk::Button>("changePasswordSubmitButton").is_visible());
  EXPECT_TRUE(find<Gtk::Entry>("changePasswordCurrentField").get_sensitive());
  EXPECT_FALSE(capturedAnyPassword());
  // Cancelling must still work after a failure, and it is what finishes the dialog's task here.
  find<Gtk::Button>("changePasswordCancelButton").clicked();
  step(0ms);
  EXPECT_TRUE(dialog.isReady());
}

TEST_F(ChangePasswordDialogTest, AWrongCurrentPasswordIsSaidSo) {
  changePassword_->refusesCurrent = true;
  auto dialog = open();
  type(kCurrent, kNew, kNew);
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  step(0ms);
  EXPECT_FALSE(dialog.isReady());
  EXPECT_EQ(popupText(), ui::tr("tevra.password_change_current_refused"));
  // Makes sure the two keys have different texts; if they were equal, the check above would pass
  // for the general error too.
  EXPECT_NE(popupText(), ui::tr("tevra.password_change_error"));
  EXPECT_FALSE(store_->isPasswordChanging());
}

TEST_F(ChangePasswordDialogTest, AChangeThatEndsAfterTheDialogWentShowsNothing) {
  changePassword_->answer.delay = 1s;
  auto dialog = open();
  type(kCurrent, kNew, kNew);
  find<Gtk::Button>("changePasswordSubmitButton").clicked();
  step(0ms);
  // Closes the dialog while the change is still in its 1 s delay. The dialog's task ends at once,
  // without waiting for the answer.
  host_->closeAllDialogs();
  step(0ms);
  EXPECT_TRUE(dialog.isReady());
  step(1s);
  EXPECT_EQ(changePassword_->calls.size(), 1u);
  // The store outlives the dialog and must still end its changing state, or the next change would
  // find it busy.
  EXPECT_FALSE(store_->isPasswordChanging());
  EXPECT_FALSE(present("changePasswordResultPopup"));
}

TEST_F(ChangePasswordDialogTest, TheForgottenPasswordLinkGoesToTheAccountsAddress) {
  auto dialog = open();
  // The failure comes first because it leaves the dialog open, so the same dialog can then try
  // again with success.
  resetPassword_->answer.failure = "no server";
  find<Gtk::Button>("changePasswordForgotButton").clicked();
  step(0ms);
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("auth.login.error.reset_link_failed"));
  EXPECT_FALSE(dialog.isReady());
  EXPECT_FALSE(store_->isSendingResetPasswordEmail());

  resetPassword_->answer.failure.reset();
  find<Gtk::Button>("changePasswordForgotButton").clicked();
  step(0ms);
  // The failed request was recorded too, so the successful one is the second call, at index 1.
  ASSERT_EQ(resetPassword_->calls.size(), 2u);
  EXPECT_EQ(resetPassword_->calls[1].email, "nurse@home.test");
  EXPECT_TRUE(dialog.isReady());
  const std::string sent = find<Gtk::Label>("snackBarMessage").get_text();
  // The spaces are part of the search: the address must stand in the sentence as a word of its
  // own.
  EXPECT_NE(sent.find(" nurse@home.test "), std::string::npos) << sent;
  // Nine seconds and then one more: the message lasts past 9 s and is gone by 10 s, longer than
  // the 3 s of the password popup.
  step(9s);
  EXPECT_TRUE(present("snackBar"));
  step(1s);
  EXPECT_FALSE(present("snackBar"));
}

TEST_F(ChangePasswordDialogTest, ASessionRecordWithTheAddressAsItsUserNameAsksWithIt) {
  // Replaces the user held since `SetUp` with one that has no email, only a user name in the form
  // of an address.
  tokenStore_->setUser(kLogistic,
                       std::make_shared<ulvi::User>(ulvi::User::fromJson({{"username", "admin@home.test"}})));
  auto dialog = open();
  find<Gtk::Button>("changePasswordForgotButton").clicked();
  step(0ms);
  ASSERT_EQ(resetPassword_->calls.size(), 1u);
  EXPECT_EQ(resetPassword_->calls[0].email, "admin@home.test");
  EXPECT_TRUE(dialog.isReady());
}

TEST_F(ChangePasswordDialogTest, AnAccountWithoutAddressIsToldSo) {
  // "nurse" is no address and there is no email to use instead, so the dialog reports it, stays
  // open and sends no request.
  tokenStore_->setUser(kLogistic, std::make_shared<ulvi::User>(ulvi::User::fromJson({{"username", "nurse"}})));
  auto dialog = open();
  find<Gtk::Button>("changePasswordForgotButton").clicked();
  step(0ms);
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("auth.login.error.email_not_found"));
  EXPECT_TRUE(resetPassword_->calls.empty());
  EXPECT_FALSE(dialog.isReady());
}

}  // namespace
}  // namespace tevra::test::session
