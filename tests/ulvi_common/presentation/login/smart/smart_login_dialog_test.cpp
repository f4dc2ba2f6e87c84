#include "ulvi_common/presentation/login/smart/smart_login_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace {

using tevra::test::makeUser;

class SmartLoginDialogView : public tevra::test::LoginHistoryTest {
 protected:
  SmartLoginDialogView() {
    accounts_.known["ann@care.example"] = {"Pw-of-ann", makeUser("ann@care.example", "care-north")};
    accounts_.known["root@karvo.example"] = {"Pw-of-root", makeUser("root@karvo.example", "karvo", 5)};
    session_.kiosk = makeUser("kiosk-1", "care-north");
    window_.add(*host_);
  }
  void open(ulvi::BadgeReader* reader = nullptr) {
    ulvi::SmartLoginDialogDeps deps;
    deps.store = &smart_;
    deps.session = &session_;
    deps.history = store_.get();
    deps.reader = reader;
    deps.scheduler = &scheduler_;
    deps.offerPatternSetup = [this](ui::OverlayHost&, std::string username, std::string) -> base::async::Task<void> {
      offers_.push_back(username);
      co_return;
    };
    ulvi::SmartLoginDialogCallbacks callbacks;
    callbacks.onLoginSuccess = [this] { ++successes_; };
    callbacks.onCancel = [this] { ++cancels_; };
    host_->setContent(ulvi::makeSmartLoginView(*host_, deps, callbacks));
    window_.show_all();
    // The history's first load, then the frame after it.
    tevra::test::pumpManual(scheduler_, [this] { return store_->isInitialized() && !smart_.isLoading(); });
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  template <class T>
  T& find(const char* key) {
    return ui::test::find<T>(*host_, key);
  }
  // Until `done` (default: the check is over, or was never started).
  void typeAndSignIn(const std::string& name, const std::string& password, std::function<bool()> done = {}) {
    find<Gtk::Entry>("smartLoginUsernameField").set_text(name);
    find<Gtk::Entry>("smartLoginPasswordField").set_text(password);
    find<Gtk::Button>("smartLoginSignInButton").clicked();
    if (!done) done = [this] { return !smart_.isLoading(); };
    tevra::test::pumpManual(scheduler_, done);
    ui::test::flush();
  }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeCheck check_{accounts_};
  tevra::test::FakeSession session_{accounts_};
  ulvi::SmartPatternLoginStore smart_{*store_, session_, check_};
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
  int successes_ = 0;
  int cancels_ = 0;
  std::vector<std::string> offers_;
};

TEST_F(SmartLoginDialogView, AnEmptyHistoryOpensTheFormWhereANewUserIsCheckedOfferedASetUpAndSignedIn) {
  open();
  EXPECT_TRUE(smart_.showNewUserForm());
  EXPECT_TRUE(find<Gtk::Widget>("smartLoginNewUserForm").get_visible());
  EXPECT_FALSE(find<Gtk::Widget>("smartLoginActions").get_visible());

  typeAndSignIn("ann", "Pw-of-ann");
  EXPECT_EQ(find<Gtk::Label>("smartLoginUsernameError").get_text(), "auth.login.error.field_valid_email");
  typeAndSignIn("ann@care.example", "Pw-of");
  EXPECT_EQ(find<Gtk::Label>("smartLoginPasswordError").get_text(), "auth.login.error.password_min_length");
  EXPECT_EQ(check_.calls, 0);

  typeAndSignIn("ann@care.example", "wrong-one");
  EXPECT_EQ(find<Gtk::Label>("smartLoginError").get_text(), "Incorrect credentials");
  EXPECT_EQ(successes_, 0);
  typeAndSignIn(" ann@care.example ", "Pw-of-ann", [this] { return successes_ == 1; });
  EXPECT_EQ(offers_, std::vector<std::string>{"ann@care.example"});
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/*"});
  EXPECT_EQ(successes_, 1);
}

TEST_F(SmartLoginDialogView, AMakerAdministratorClosesTheDialogHalfASecondAfterSigningIn) {
  open();
  typeAndSignIn("root@karvo.example", "Pw-of-root", [this] { return smart_.adminKarvoConnected(); });
  EXPECT_TRUE(offers_.empty());
  EXPECT_EQ(successes_, 0);
  scheduler_.advance(base::async::Millis(500));
  EXPECT_EQ(successes_, 1);
}

TEST_F(SmartLoginDialogView, BadgesLogTheirOwnerInAndAnUnknownOneChangesNothing) {
  tevra::test::FakeBadgeReader reader;
  run(store_->saveBadgeForUser(*makeUser("ann@care.example", "care-north"), "04A1B2C3D4", "Pw-of-ann", "care-north"));
  open(&reader);
  EXPECT_TRUE(find<Gtk::Widget>("smartLoginBadgeHint").get_visible());
  ASSERT_EQ(smart_.availableUsers().peek().size(), 1u);
  find<Gtk::Button>("smartLoginUserTile_ann@care.example").clicked();
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), "auth.badge.insert_to_login");

  reader.insert("FFFF0000");
  tevra::test::pumpManual(
      scheduler_, [&] { return find<Gtk::Label>("snackBarMessage").get_text() == "auth.badge.not_registered"; });
  EXPECT_TRUE(session_.logins.empty());
  EXPECT_EQ(successes_, 0);

  reader.insert("04A1B2C3D4");
  tevra::test::pumpManual(scheduler_, [&] { return successes_ == 1; });
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/care-north"});
}

TEST_F(SmartLoginDialogView, ClosingResetsTheStore) {
  open();
  find<Gtk::Entry>("smartLoginUsernameField").set_text("someone@care.example");
  find<Gtk::Button>("smartLoginCloseButton").clicked();
  EXPECT_EQ(cancels_, 1);
  host_->setContent(nullptr);
  EXPECT_EQ(smart_.newUsername(), "");
  EXPECT_FALSE(smart_.showNewUserForm());
}

}  // namespace
