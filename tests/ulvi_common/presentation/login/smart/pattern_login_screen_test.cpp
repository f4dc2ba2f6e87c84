/*
 * Runs the pattern login screen over a real flow with fake accounts, session and check, and drives
 * it through the widgets a person would touch. A drawn pattern goes from the input through the
 * flow to the shared login store, and the tests read the outcome from the store's failure count,
 * the success callback and the labels. The work runs on a manually driven scheduler, so a test
 * pumps it until the awaited state is there.
 */
#include "ulvi_common/presentation/login/smart/pattern_login_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/login/smart/pattern_drag.h"
#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"

namespace {

using tevra::test::makeUser;

class PatternLoginScreenView : public tevra::test::LoginHistoryTest {
 protected:
  PatternLoginScreenView() {
    accounts_.known["ann@care.example"] = {"Pw-of-ann", makeUser("ann@care.example", "care-north")};
    // There are two ways in: the account above answers a typed password, this stored entry answers
    // the pattern 0, 4, 8, 5.
    run(store_->saveEncryptedPasswordWithPattern(*makeUser("ann@care.example", "care-north"), "Pw-of-ann", {0, 4, 8, 5},
                                                 "care-north"));
    ulvi::PatternLoginDeps deps;
    deps.store = &smart_;
    deps.session = &session_;
    deps.history = store_.get();
    deps.scheduler = &scheduler_;
    ulvi::PatternLoginCallbacks callbacks;
    callbacks.onLoginSuccess = [this] { ++successes_; };
    flow_ = std::make_shared<ulvi::PatternLoginFlow>("ann@care.example", "care-north", deps, callbacks);
    view_ = ulvi::makePatternLoginView(flow_, smart_);
    window_.add(*view_);
    window_.show_all();
    ui::test::flush();
  }
  template <class T>
  T& find(const char* key) {
    return ui::test::find<T>(*view_, key);
  }
  void drawOn(const char* key, std::vector<tevra::test::Point> points) {
    auto& input = find<Gtk::Widget>(key);
    tevra::test::waitForLayout(input);
    // Both counts are read before the drag, so that the wait sees a change and not an older
    // result. A first wrong pattern takes the failures from 0 to 1, and the flow must also have
    // stopped loading before a test looks at the labels.
    const int failures = smart_.patternFailures("ann@care.example");
    const int successes = successes_;
    tevra::test::drag(input, points);
    // A success keeps the screen busy until it closes.
    tevra::test::pumpManual(scheduler_, [&] {
      return successes_ != successes || (smart_.patternFailures("ann@care.example") != failures && !flow_->isLoading());
    });
  }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeCheck check_{accounts_};
  tevra::test::FakeSession session_{accounts_};
  // Built from the members above, so it has to come after them. The flow gets its address and the
  // view holds on to the flow, which is why both are declared further down and destroyed earlier.
  ulvi::SmartPatternLoginStore smart_{*store_, session_, check_};
  int successes_ = 0;
  std::shared_ptr<ulvi::PatternLoginFlow> flow_;
  Gtk::Window window_;
  std::unique_ptr<Gtk::Widget> view_;
};

TEST_F(PatternLoginScreenView, DrawnPatternsAreVerifiedAndTheForgotButtonOpensThePasswordForm) {
  EXPECT_EQ(find<Gtk::Label>("patternLoginUserName").get_text(), "ann");
  EXPECT_EQ(find<Gtk::Label>("patternLoginAvatar").get_text(), "A");
  // Dots 0, 1, 2 are not the stored pattern, so this is the first counted failure.
  drawOn("pattern_input", {{105, 105}, {175, 105}, {245, 105}});
  EXPECT_EQ(smart_.patternFailures("ann@care.example"), 1);
  // Said once, by the status line: not also the reason under it.
  EXPECT_EQ(find<Gtk::Label>("patternLoginStatus").get_text(), "auth.pattern.incorrect_attempts_remaining");
  EXPECT_FALSE(find<Gtk::Label>("patternLoginError").get_visible());

  find<Gtk::Button>("patternLoginForgotButton").clicked();
  EXPECT_TRUE(find<Gtk::Widget>("patternLoginPasswordView").get_visible());
  EXPECT_FALSE(find<Gtk::Widget>("patternLoginPatternView").get_visible());
  EXPECT_FALSE(find<Gtk::Label>("patternLoginError").get_visible());
  // The password field is still empty, so the form answers with its own field error.
  find<Gtk::Button>("patternLoginSignInButton").clicked();
  EXPECT_EQ(find<Gtk::Label>("patternLoginPasswordError").get_text(), "auth.login.error.field_required");
  find<Gtk::Button>("patternLoginBackButton").clicked();

  drawOn("pattern_input", {{105, 105}, {175, 175}, {245, 245}, {245, 175}});
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/care-north"});
}

TEST_F(PatternLoginScreenView, APasswordLoginShowsTheSetUpWithItsRestartAfterAMismatch) {
  find<Gtk::Button>("patternLoginForgotButton").clicked();
  find<Gtk::Entry>("patternLoginPasswordField").set_text("Pw-of-ann");
  find<Gtk::Button>("patternLoginSignInButton").clicked();
  tevra::test::pumpManual(scheduler_, [&] { return flow_->isPatternSetupMode(); });
  EXPECT_TRUE(find<Gtk::Widget>("patternLoginSetupView").get_visible());
  EXPECT_FALSE(find<Gtk::Widget>("patternLoginCancelButton").get_visible());
  auto& input = find<Gtk::Widget>("patternSetupInput");
  tevra::test::waitForLayout(input);
  tevra::test::drag(input, {{105, 105}, {175, 105}, {245, 105}, {245, 175}});
  ASSERT_EQ(flow_->firstPattern(), (std::optional<std::vector<int>>{{0, 1, 2, 5}}));
  // The same four dots backwards, 5, 2, 1, 0, are a mismatch, because the order counts as well as
  // the dots.
  tevra::test::drag(input, {{245, 175}, {245, 105}, {175, 105}, {105, 105}});
  EXPECT_TRUE(find<Gtk::Widget>("patternSetupRestartButton").get_visible());
  EXPECT_TRUE(input.get_style_context()->has_class("error"));
  // Restarting takes the button away again and asks for a new pattern.
  find<Gtk::Button>("patternSetupRestartButton").clicked();
  EXPECT_FALSE(find<Gtk::Widget>("patternSetupRestartButton").get_visible());
  EXPECT_EQ(find<Gtk::Label>("patternSetupMessage").get_text(), "auth.pattern.setup.draw_new_pattern");
}

}  // namespace
