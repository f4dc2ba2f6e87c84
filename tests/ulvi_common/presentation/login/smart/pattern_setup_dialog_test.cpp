/*
 * Checks who is offered the pattern set-up after a login, and walks through its dialog on a real
 * overlay host. A request returns a task that opens a dialog or finishes without one; with a
 * dialog open, the task becomes ready once the dialog is done, and the outcome is told in the
 * snack bar. The login history store is shared by the services a test makes, so what one request
 * saves decides whether the next one offers anything.
 */
#include "ulvi_common/presentation/login/smart/pattern_setup_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/login/smart/pattern_drag.h"
#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace {

using tevra::test::makeUser;

class PatternSetupDialogView : public tevra::test::LoginHistoryTest {
 protected:
  PatternSetupDialogView() {
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  ulvi::PatternSetupService service(bool kiosk) {
    ulvi::PatternSetupServiceDeps deps;
    deps.history = store_.get();
    deps.session = &session_;
    // The flag is captured by value, since the service keeps this function after the call has
    // returned.
    deps.isLinuxKiosk = [kiosk] { return kiosk; };
    return ulvi::PatternSetupService(std::move(deps));
  }
  template <class T>
  T& find(const char* key) {
    return ui::test::find<T>(*host_, key);
  }
  std::string snackBar() { return find<Gtk::Label>("snackBarMessage").get_text(); }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeSession session_{accounts_};
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(PatternSetupDialogView, OfferedOnKiosksToUsersWithoutPatternOrBadgeAndNeverToMakerAdministrators) {
  ulvi::LoginHistoryFlags badge;
  badge.hasBadge = true;
  run(store_->recordLogin(*makeUser("cy", "*"), badge));
  run(store_->recordLogin(*makeUser("bob", "*")));
  struct Case {
    const char* user;
    bool kiosk;
    std::shared_ptr<ulvi::User> checked;
    bool offered;
  };
  // Each refused row has one reason: no kiosk, a badge already there, or the administrator passed
  // in as the checked user. The last two rows show that a checked user of another kind is offered
  // the set-up, and so is one with a recorded login but neither pattern nor badge.
  const Case cases[] = {
      {"ann", false, nullptr, false},
      {"cy", true, nullptr, false},
      {"ann", true, makeUser("ann", "karvo", 5), false},
      {"ann", true, makeUser("ann", "care", 2), true},
      {"bob", true, nullptr, true},
  };
  for (const auto& c : cases) {
    auto s = service(c.kiosk);
    auto task = s.requestPatternSetupAfterLogin(*host_, c.user, c.user, "Pw-1", "*", c.checked);
    scheduler_.runUntilIdle();
    EXPECT_EQ(host_->dialogCount(), c.offered ? 1 : 0) << c.user;
    // An open dialog keeps its request waiting. Closing it lets the task finish and keeps it out
    // of the next row's dialog count, as the rows share one host.
    host_->closeAllDialogs();
    tevra::test::pumpManual(scheduler_, [&] { return task.isReady(); });
  }
}

TEST_F(PatternSetupDialogView, APatternDrawnTwiceIsStoredAndDeletingAsksFirstThenReportsADeletion) {
  auto s = service(true);
  auto task = s.requestPatternSetupAfterLogin(*host_, "ann", "ann", "Pw-of-ann", "*");
  scheduler_.runUntilIdle();
  ui::test::flush();
  ASSERT_EQ(host_->dialogCount(), 1);
  // What a person sees: the parts shown hold their texts and buttons, not an empty frame.
  EXPECT_TRUE(find<Gtk::Button>("patternSetupStartButton").get_mapped());
  find<Gtk::Button>("patternSetupStartButton").clicked();
  auto& input = find<Gtk::Widget>("pattern_input");
  tevra::test::waitForLayout(input);
  EXPECT_TRUE(input.get_mapped());
  // Over the dots 0, 1, 2, 4, 6, the pattern the stored password is read back with below.
  const std::vector<tevra::test::Point> z = {{105, 105}, {175, 105}, {245, 105}, {175, 175}, {105, 245}};
  tevra::test::drag(input, z);
  EXPECT_EQ(find<Gtk::Label>("patternSetupStepMessage").get_text(), "auth.pattern.setup.confirm_pattern");
  tevra::test::drag(input, z);
  tevra::test::pumpManual(scheduler_, [&] { return task.isReady(); });
  EXPECT_EQ(snackBar(), "pattern_configured_success");
  EXPECT_EQ(run(store_->getDecryptedPasswordWithPattern("ann", {0, 1, 2, 4, 6})),
            std::optional<std::string>("Pw-of-ann"));

  // The pattern saved above is found by this new service, so no dialog opens.
  auto again = service(true);
  auto none = again.requestPatternSetupAfterLogin(*host_, "ann", "ann", "Pw-of-ann", "*");
  scheduler_.runUntilIdle();
  EXPECT_EQ(host_->dialogCount(), 0);

  // With her data cleared she counts as a user without a pattern, and the offer comes again.
  run(store_->clearUserData("ann"));
  auto del = again.requestPatternSetupAfterLogin(*host_, "ann", "ann", "Pw-of-ann", "*");
  scheduler_.runUntilIdle();
  ui::test::flush();
  find<Gtk::Button>("patternSetupStartButton").clicked();
  find<Gtk::Button>("patternSetupDeleteButton").clicked();
  EXPECT_TRUE(find<Gtk::Widget>("patternSetupDeleteWarning").get_visible());
  ui::test::flush();
  EXPECT_TRUE(find<Gtk::Button>("patternSetupDeleteConfirm").get_mapped());
  find<Gtk::Button>("patternSetupDeleteConfirm").clicked();
  tevra::test::pumpManual(scheduler_, [&] { return del.isReady(); });
  EXPECT_EQ(snackBar(), "auth.pattern.deleted_success");
}

}  // namespace
