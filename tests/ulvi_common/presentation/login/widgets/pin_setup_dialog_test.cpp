// The PIN set-up dialog on a real window with a card reader stand-in: the walk through its steps to the save,
// a badge at the confirmation step, and a storage that refuses the save.
#include "ulvi_common/presentation/login/widgets/pin_setup_dialog.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"
#include "ulvi_common/presentation/login/store/pin_setup_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace {

using namespace std::chrono_literals;
using ulvi::PinSetupOutcome;

// Puts the dialog over a plain page and joins it to the history store, the fake badge reader and
// the virtual scheduler. Tests start it with open(), step through it with click() and advance(),
// and read the outcome from the returned task.
class PinSetupDialogTest : public tevra::test::LoginHistoryTest {
 protected:
  PinSetupDialogTest() {
    host_->setContent(std::make_unique<Gtk::Label>("page"));
    window_.set_default_size(1280, 800);
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  ~PinSetupDialogTest() override {
    // An open dialog holds pointers to the store, reader and scheduler, so it is closed and its
    // remaining work run before any of them goes.
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
  }

  base::async::Task<PinSetupOutcome> open(ulvi::PinSetupParams params) {
    ulvi::PinSetupDeps deps;
    // History, reader and scheduler are lent as plain pointers; the fixture keeps them alive
    // longer than the dialog.
    deps.history = store_.get();
    deps.reader = &reader_;
    deps.scheduler = &scheduler_;
    return ulvi::showPinSetupDialog(*host_, std::move(params), std::move(deps));
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  // What a person sees: the widget and every container above it shown, in the mapped window.
  bool shown(std::string_view key) { return find<Gtk::Widget>(key).get_is_drawable(); }
  // Virtual time, then GTK's own idle work.
  void advance(base::async::Millis d) {
    scheduler_.advance(d);
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  void click(std::string_view key) {
    // Clicking runs the handler directly; the advance by zero then runs what it queued, so the
    // next step is on display when this returns.
    find<Gtk::Button>(key).clicked();
    advance(0ms);
  }

  // Declared before the host, so it outlives the dialogs shown there.
  tevra::test::FakeBadgeReader reader_;
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(PinSetupDialogTest, WalksFromTheExplanationThroughBothPinsToTheSave) {
  auto dialog = open({"ann", "ann@example.com", "Pw-of-ann", "*"});
  advance(0ms);
  EXPECT_TRUE(shown("pinSetupExplanation"));
  EXPECT_TRUE(shown("pinSetupBadgeHint"));
  EXPECT_FALSE(shown("pinSetupDeleteButton"));
  EXPECT_EQ(find<Gtk::Label>("pinSetupUsername").get_text(), "ann");

  click("pinSetupStartButton");
  ASSERT_TRUE(shown("pinSetupFirstPin"));
  EXPECT_TRUE(shown("pinSetupFirstPinField"));
  EXPECT_FALSE(shown("pinSetupExplanation"));
  // This reference is used again after the step to the confirmation and back, so the dialog must
  // keep the same entry rather than build a new one.
  auto& first = find<Gtk::Entry>("pinSetupFirstPinField");
  // The letter is dropped and two digits remain, too few to continue.
  first.set_text("12a");
  EXPECT_EQ(first.get_text(), "12");
  EXPECT_FALSE(find<Gtk::Button>("pinSetupContinueButton").get_sensitive());
  first.set_text("1234");
  EXPECT_TRUE(find<Gtk::Button>("pinSetupContinueButton").get_sensitive());
  // A complete first PIN moves on by itself after this delay, without the continue button.
  advance(ulvi::PinSetupStore::kAutoAdvanceDelay);
  ASSERT_TRUE(shown("pinSetupConfirmPin"));
  advance(ulvi::PinSetupStore::kFocusDelay);
  EXPECT_TRUE(find<Gtk::Entry>("pinSetupConfirmPinField").is_focus());

  // Back keeps the first PIN and does not move on by itself.
  click("pinSetupBackButton");
  EXPECT_EQ(first.get_text(), "1234");
  // The first PIN is still complete, but coming back must not start the automatic step again, or
  // the person could not correct it. Continuing takes a click.
  advance(1s);
  EXPECT_TRUE(shown("pinSetupFirstPin"));
  click("pinSetupContinueButton");

  auto& confirm = find<Gtk::Entry>("pinSetupConfirmPinField");
  // Four digits, but the last one differs from 1234, so length alone does not enable the button.
  confirm.set_text("1235");
  EXPECT_FALSE(shown("pinSetupPinsMatch"));
  EXPECT_FALSE(find<Gtk::Button>("pinSetupConfirmButton").get_sensitive());
  confirm.set_text("1234");
  EXPECT_TRUE(shown("pinSetupPinsMatch"));
  // Confirms by hand: click() adds no virtual time, so the save does not wait for the automatic
  // one.
  click("pinSetupConfirmButton");
  ASSERT_TRUE(dialog.isReady());
  EXPECT_EQ(run(std::move(dialog)), PinSetupOutcome::completed);
  // The dialog has left the host as well as answered its task.
  EXPECT_EQ(host_->dialogCount(), 0);
  // The record is found under the second parameter, not under "ann", and the chosen PIN opens it.
  EXPECT_EQ(run(store_->getDecryptedPassword("ann@example.com", "1234")), std::optional<std::string>("Pw-of-ann"));
}

TEST_F(PinSetupDialogTest, ABadgeAtTheConfirmationStepGoesToRegistrationAndTheTypedPinIsNotSaved) {
  auto dialog = open({"ann", "", "Pw-of-ann", "*"});
  advance(0ms);
  click("pinSetupStartButton");
  find<Gtk::Entry>("pinSetupFirstPinField").set_text("1234");
  advance(ulvi::PinSetupStore::kAutoAdvanceDelay);
  ASSERT_TRUE(shown("pinSetupConfirmPin"));
  // The dialog has claimed the reader while its PIN steps are shown, so a badge can arrive at this
  // point.
  EXPECT_EQ(reader_.claims(), 1);

  reader_.insert("04A1B2C3D4");
  advance(0ms);
  ASSERT_TRUE(shown("pinSetupBadgeSuccess"));
  EXPECT_FALSE(shown("pinSetupConfirmPin"));
  EXPECT_FALSE(shown("pinSetupButtons"));
  // Only the last four characters of the badge id are displayed: 04A1B2C3D4 becomes ...C3D4.
  EXPECT_EQ(find<Gtk::Label>("pinSetupBadgeId").get_text(), ui::tr("auth.badge.setup.badge_id") + ": ...C3D4");
  // 1999 ms and then 1 ms more fix the success view at exactly 2 s before the dialog answers.
  advance(1999ms);
  EXPECT_FALSE(dialog.isReady());
  advance(1ms);
  ASSERT_TRUE(dialog.isReady());
  EXPECT_EQ(run(std::move(dialog)), PinSetupOutcome::badgeRegistered);
  // The claim is given back when the dialog ends, which frees the reader for others.
  EXPECT_EQ(reader_.claims(), 0);
  // The typed 1234 left no PIN record behind; the password can be had through the badge instead.
  EXPECT_EQ(stored("user_credentials_ann"), std::nullopt);
  EXPECT_EQ(run(store_->getDecryptedPasswordWithBadge("ann", "04A1B2C3D4")), std::optional<std::string>("Pw-of-ann"));
}

TEST_F(PinSetupDialogTest, ARefusedSaveShowsTheErrorAndKeepsTheDialogOnTheConfirmation) {
  // Set before the dialog opens, so the write of the PIN record is the step that fails.
  state_->failingWrites.insert("user_credentials_ann");
  auto dialog = open({"ann", "", "Pw-of-ann", "*"});
  advance(0ms);
  click("pinSetupStartButton");
  find<Gtk::Entry>("pinSetupFirstPinField").set_text("1234");
  advance(ulvi::PinSetupStore::kAutoAdvanceDelay);
  find<Gtk::Entry>("pinSetupConfirmPinField").set_text("1234");
  // A matching confirmation saves by itself after the delay, so the failure is reached without a
  // click.
  advance(ulvi::PinSetupStore::kAutoAdvanceDelay);
  EXPECT_FALSE(dialog.isReady());
  EXPECT_TRUE(shown("pinSetupConfirmPin"));
  ASSERT_NE(host_->snackBar(), nullptr);
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("auth.pin.setup.error.not_stored"));
  // The button stays enabled, so the same PIN can be tried again.
  EXPECT_TRUE(find<Gtk::Button>("pinSetupConfirmButton").get_sensitive());
}

}  // namespace
