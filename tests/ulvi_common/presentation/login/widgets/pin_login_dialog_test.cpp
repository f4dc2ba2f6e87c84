// The PIN login dialog on a real window: a wrong PIN, the right one, and the password instead.
#include "ulvi_common/presentation/login/widgets/pin_login_dialog.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/domain/store/login/pin_attempt_limiter.h"
#include "ulvi_common/presentation/login/store/pin_login_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace {

using namespace std::chrono_literals;

// Shows the dialog over a plain page, with ann's password stored under the PIN 4821. Each test
// holds the dialog's answer as a task and moves it on with advance().
class PinLoginDialogTest : public tevra::test::LoginHistoryTest {
 protected:
  PinLoginDialogTest() {
    run(store_->saveEncryptedPassword(named("ann"), "Pw-of-ann", "4821", "org"));
    host_->setContent(std::make_unique<Gtk::Label>("page"));
    window_.set_default_size(1280, 800);
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  ~PinLoginDialogTest() override {
    // Dialogs close while host and scheduler are alive, and the scheduler finishes what that
    // queued. The host then leaves the window, which is destroyed first because it is declared
    // last.
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  void advance(base::async::Millis d) {
    scheduler_.advance(d);
    scheduler_.runUntilIdle();
    ui::test::flush();
  }

  // Works on the same storage as the history store, so both see one state.
  ulvi::PinAttemptLimiter limiter_{*storage_};
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(PinLoginDialogTest, AWrongPinShowsTheErrorAndTheRightOneAnswersThePassword) {
  auto dialog = ulvi::showPinLoginDialog(*host_, "ann", *store_, limiter_);
  advance(0ms);
  EXPECT_EQ(find<Gtk::Label>("pinLoginSubtitle").get_text(),
            ulvi::fillPlaceholders(ui::tr("auth.pin.login.subtitle"), {{"username", "ann"}}));
  auto& field = find<Gtk::Entry>("pinLoginField");
  // The letter is dropped and 124 remains: three digits, too few to enable the button.
  field.set_text("12a4");
  EXPECT_EQ(field.get_text(), "124");
  EXPECT_FALSE(find<Gtk::Button>("pinLoginValidateButton").get_sensitive());
  field.set_text("1234");
  EXPECT_TRUE(find<Gtk::Button>("pinLoginValidateButton").get_sensitive());
  // No click is needed: four digits submit themselves after this delay. 1234 is not the stored
  // PIN, so the field is emptied for another try.
  advance(ulvi::PinLoginStore::kAutoSubmitDelay);
  EXPECT_EQ(field.get_text(), "");
  EXPECT_TRUE(find<Gtk::Label>("pinLoginError").get_visible());
  EXPECT_EQ(find<Gtk::Label>("pinLoginError").get_text(), ui::tr("auth.pin.login.error.incorrect"));
  EXPECT_TRUE(field.get_style_context()->has_class("error"));

  // The first new digit already takes the error away.
  field.set_text("4");
  EXPECT_FALSE(find<Gtk::Label>("pinLoginError").get_visible());
  field.set_text("4821");
  // Enter submits at once, so no virtual time has to pass before the answer.
  field.activate();
  advance(0ms);
  // Checked before run(), so a dialog that is still open fails here instead of being waited for.
  ASSERT_TRUE(dialog.isReady());
  auto password = run(std::move(dialog));
  ASSERT_TRUE(password);
  EXPECT_EQ(password->view(), "Pw-of-ann");
}

TEST_F(PinLoginDialogTest, UsePasswordInsteadAnswersNoneAndKeepsTheCredentials) {
  auto dialog = ulvi::showPinLoginDialog(*host_, "ann", *store_, limiter_);
  advance(0ms);
  find<Gtk::Button>("pinLoginUsePasswordButton").clicked();
  advance(0ms);
  ASSERT_TRUE(dialog.isReady());
  EXPECT_FALSE(run(std::move(dialog)));
  // Declining the PIN once leaves the stored record, so it can be used at the next login.
  EXPECT_TRUE(stored("user_credentials_ann"));
}

}  // namespace
