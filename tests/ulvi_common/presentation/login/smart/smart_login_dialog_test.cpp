/*
 * Plays the smart login dialog from the first load of the history to a login, a removal or a
 * close. The view sits in an overlay host and works on a shared login store, which talks to a fake
 * session and a fake check, while users, patterns and badges live in the history store. A test
 * puts its remembered users in place, opens the dialog, acts on widgets found by name, and pumps
 * the manual scheduler until the awaited state is reached. Delays pass only when the scheduler is
 * moved on.
 */
#include "ulvi_common/presentation/login/smart/smart_login_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/login/smart/pattern_drag.h"
#include "tests/ulvi_common/presentation/login/smart/store/smart_login_fakes.h"
#include "tests/ulvi_common/presentation/login/store/fake_badge_reader.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/smart/store/user_removal.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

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
  // Users to be shown as tiles from the start must be saved before this call, because it waits for
  // the first load. Without a reader the dialog gets a null one.
  void open(ulvi::BadgeReader* reader = nullptr) {
    ulvi::SmartLoginDialogDeps deps;
    deps.store = &smart_;
    deps.session = &session_;
    deps.history = store_.get();
    deps.reader = reader;
    deps.scheduler = &scheduler_;
    // This lambda is a coroutine: its parameters are copied into the coroutine's frame, but the
    // captured pointer stays in the closure, so the function object must live until the body has
    // run. Here it notes the name and ends at once.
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
    // Input refused by the form starts no check, so this condition already holds and the wait
    // ends. Tests that look for something later, such as the success callback, pass their own
    // condition.
    if (!done) done = [this] { return !smart_.isLoading(); };
    tevra::test::pumpManual(scheduler_, done);
    ui::test::flush();
  }

  // A press held for the long-press time, then its release (the signals the tile listens to).
  void longPress(Gtk::Widget& tile) {
    auto send = [&](GdkEventType type) {
      GdkEvent* event = gdk_event_new(type);
      // Freeing the event drops a reference on its window, so the event must be given one of its
      // own; otherwise the tile's window would lose a reference it still needs.
      if (auto window = tile.get_window()) event->button.window = GDK_WINDOW(g_object_ref(window->gobj()));
      event->button.button = 1;
      // The signal returns a gboolean, and the emit call needs a place to write it.
      gboolean handled = FALSE;
      g_signal_emit_by_name(tile.gobj(), type == GDK_BUTTON_PRESS ? "button-press-event" : "button-release-event",
                            event, &handled);
      gdk_event_free(event);
    };
    send(GDK_BUTTON_PRESS);
    // The release must come after this time has passed, or the press would count as a short one.
    scheduler_.advance(base::async::Millis(500));
    send(GDK_BUTTON_RELEASE);
    ui::test::flush();
  }
  bool shown(const char* key) {
    // A missing widget gives an empty list and thus false, so tests can poll for parts that come
    // and go. Two widgets of the same name also count as not shown.
    auto all = ui::test::findAll(*host_, key);
    return all.size() == 1 && all.front()->get_mapped();
  }
  void rememberAnnWithPattern() {
    run(store_->saveEncryptedPasswordWithPattern(*makeUser("ann@care.example", "care-north"), "Pw-of-ann", {0, 4, 8, 5},
                                                 "care-north"));
  }
  // Only draws; the callers pump until the store shows the result, as that differs between a wrong
  // and a right pattern.
  void draw(std::vector<tevra::test::Point> points) {
    auto& input = find<Gtk::Widget>("userRemovalPattern");
    tevra::test::waitForLayout(input);
    tevra::test::drag(input, points);
  }

  tevra::test::FakeAccounts accounts_;
  tevra::test::FakeCheck check_{accounts_};
  tevra::test::FakeSession session_{accounts_};
  ulvi::SmartPatternLoginStore smart_{*store_, session_, check_};
  ui::PanelController panel_;
  // Declared after the stores and the session, so that it is destroyed before them: the view
  // placed in it works with pointers to them.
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
  // What the form holds shows with it, not only the form's own frame.
  for (const char* key : {"smartLoginUsernameField", "smartLoginPasswordField", "smartLoginSignInButton"})
    EXPECT_TRUE(find<Gtk::Widget>(key).is_visible()) << key;
  // is_visible also asks the parents, while get_visible reads the widget's own flag alone. The
  // form is visible at this point, so the error label itself must be hidden.
  EXPECT_FALSE(find<Gtk::Widget>("smartLoginUsernameError").is_visible()) << "no error before any input";
  EXPECT_FALSE(find<Gtk::Widget>("smartLoginActions").get_visible());

  // The name is no e-mail address and the next password has five characters. Both are stopped in
  // the form, which is why the check has not been called once.
  typeAndSignIn("ann", "Pw-of-ann");
  EXPECT_EQ(find<Gtk::Label>("smartLoginUsernameError").get_text(), "auth.login.error.field_valid_email");
  typeAndSignIn("ann@care.example", "Pw-of");
  EXPECT_EQ(find<Gtk::Label>("smartLoginPasswordError").get_text(), "auth.login.error.password_min_length");
  EXPECT_EQ(check_.calls, 0);

  typeAndSignIn("ann@care.example", "wrong-one");
  EXPECT_EQ(find<Gtk::Label>("smartLoginError").get_text(), "Incorrect credentials");
  EXPECT_EQ(successes_, 0);
  // The spaces around the name are cut off: the offer and the login below carry the bare address.
  typeAndSignIn(" ann@care.example ", "Pw-of-ann", [this] { return successes_ == 1; });
  EXPECT_EQ(offers_, std::vector<std::string>{"ann@care.example"});
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/*"});
  EXPECT_EQ(successes_, 1);
}

TEST_F(SmartLoginDialogView, AMakerAdministratorClosesTheDialogHalfASecondAfterSigningIn) {
  open();
  // Waits for the connected state, which comes before the dialog closes, so that the time between
  // the two can be tested.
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
  // She has a badge and no pattern, so pressing her tile asks for the badge instead of opening a
  // pattern entry.
  find<Gtk::Button>("smartLoginUserTile_ann@care.example").clicked();
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), "auth.badge.insert_to_login");

  // Nobody owns this number. The message is the only effect, and the dialog still takes the next
  // badge.
  reader.insert("FFFF0000");
  tevra::test::pumpManual(
      scheduler_, [&] { return find<Gtk::Label>("snackBarMessage").get_text() == "auth.badge.not_registered"; });
  EXPECT_TRUE(session_.logins.empty());
  EXPECT_EQ(successes_, 0);

  reader.insert("04A1B2C3D4");
  tevra::test::pumpManual(scheduler_, [&] { return successes_ == 1; });
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/care-north"});
}

// The users loaded again (the list comes twice as the dialog opens) leave no empty place before her tile: a
// press aimed where it stood would land elsewhere.
TEST_F(SmartLoginDialogView, AUserTileKeepsItsPlaceWhenTheUsersComeAgain) {
  rememberAnnWithPattern();
  open();
  // Her record changed since (a badge saved): the tiles are made again.
  run(store_->saveBadgeForUser(*makeUser("ann@care.example", "care-north"), "04A1B2C3D4", "Pw-of-ann", "care-north"));
  run(smart_.loadAvailableUsers());
  auto& grid = find<Gtk::FlowBox>("smartLoginUserGrid");
  ASSERT_EQ(grid.get_children().size(), 1u);
  // A flow box wraps each added tile in a child of its own. A tile that went without its wrapper
  // would leave an empty child at index 0, so both the number of children and the content of the
  // first are checked.
  EXPECT_EQ(grid.get_child_at_index(0)->get_child()->get_name(), "smartLoginUserTile_ann@care.example");
}

TEST_F(SmartLoginDialogView, RemovingARememberedUserNeedsTheirOwnPatternAndCountsWrongOnes) {
  rememberAnnWithPattern();
  open();
  auto& tile = find<Gtk::Button>("smartLoginUserTile_ann@care.example");
  longPress(tile);
  tile.clicked();  // the release ending a long press is no tap: no pattern entry opens
  EXPECT_FALSE(shown("patternLoginScreen"));
  ASSERT_TRUE(shown("userRemovalQuestion"));
  find<Gtk::Button>("userRemovalDelete").clicked();
  tevra::test::pumpManual(scheduler_, [&] { return shown("userRemovalProof"); });

  // Dots 0, 1, 2, 5 instead of her 0, 4, 8, 5. The miss goes into the same count that the pattern
  // login uses.
  draw({{105, 105}, {175, 105}, {245, 105}, {245, 175}});
  tevra::test::pumpManual(scheduler_, [&] { return smart_.patternFailures("ann@care.example") == 1; });
  ui::test::flush();
  EXPECT_EQ(find<Gtk::Label>("userRemovalProofError").get_text(), "auth.pattern.incorrect_attempts_remaining");
  EXPECT_EQ(smart_.availableUsers().peek().size(), 1u);

  // Her own pattern proves the removal; the wait covers both the emptied list and the end of
  // loading.
  draw({{105, 105}, {175, 175}, {245, 245}, {245, 175}});
  tevra::test::pumpManual(scheduler_, [&] { return smart_.availableUsers().peek().empty() && !smart_.isLoading(); });
  EXPECT_FALSE(run(store_->getStoredCredentialsByUsername("ann@care.example")).has_value());
  EXPECT_EQ(smart_.patternFailures("ann@care.example"), 1);  // only a login resets the count
  EXPECT_EQ(successes_, 0);
}

TEST_F(SmartLoginDialogView, AnAdministratorRemovesWithoutProofAndCancellingKeepsTheUser) {
  rememberAnnWithPattern();
  open();
  longPress(find<Gtk::Button>("smartLoginUserTile_ann@care.example"));
  find<Gtk::Button>("userRemovalCancel").clicked();
  tevra::test::pumpManual(scheduler_, [&] { return !shown("userRemovalQuestion"); });
  EXPECT_TRUE(run(store_->getStoredCredentialsByUsername("ann@care.example")).has_value());

  // Set while the dialog is already open, so the right has to be looked up for each removal and
  // not once on opening.
  session_.administrator = true;
  longPress(find<Gtk::Button>("smartLoginUserTile_ann@care.example"));
  find<Gtk::Button>("userRemovalDelete").clicked();
  tevra::test::pumpManual(scheduler_, [&] { return smart_.availableUsers().peek().empty() && !smart_.isLoading(); });
  EXPECT_FALSE(shown("userRemovalProof"));
  EXPECT_FALSE(run(store_->getStoredCredentialsByUsername("ann@care.example")).has_value());
}

TEST_F(SmartLoginDialogView, ThePatternLoginsUsedUpLockTheRemovalProof) {
  rememberAnnWithPattern();
  // Five failures leave one try. The wrong pattern below uses it up as the sixth, and from then on
  // the right one is refused too. The login flow differs here: it still accepts the right pattern
  // after seven failures.
  smart_.setPatternFailures("ann@care.example", 5);
  EXPECT_EQ(run(ulvi::checkRemovalPattern(*store_, smart_, "ann@care.example", {0, 1, 2, 3})),
            ulvi::RemovalCheck::lockedOut);
  // Locked: the right pattern proves nothing any more, so the check is no way around the login's limit.
  EXPECT_EQ(run(ulvi::checkRemovalPattern(*store_, smart_, "ann@care.example", {0, 4, 8, 5})),
            ulvi::RemovalCheck::lockedOut);
  // With the count back at 0 the same pattern is accepted, so it was the count alone that refused
  // it.
  smart_.setPatternFailures("ann@care.example", 0);
  EXPECT_EQ(run(ulvi::checkRemovalPattern(*store_, smart_, "ann@care.example", {0, 4, 8, 5})),
            ulvi::RemovalCheck::proven);
}

TEST_F(SmartLoginDialogView, TheOnScreenKeyboardsEnterSignsTheNewUserIn) {
  open();
  find<Gtk::Entry>("smartLoginUsernameField").set_text("ann@care.example");
  find<Gtk::Entry>("smartLoginPasswordField").set_text("Pw-of-ann");
  // The keyboard service is one shared instance, and the open form must have registered with it
  // for this to reach the sign-in. The button is not touched.
  ulvi::VirtualKeyboardService::instance().submitForm();
  tevra::test::pumpManual(scheduler_, [this] { return successes_ == 1; });
  EXPECT_EQ(session_.logins, std::vector<std::string>{"ann@care.example/*"});
}

TEST_F(SmartLoginDialogView, ClosingResetsTheStore) {
  open();
  find<Gtk::Entry>("smartLoginUsernameField").set_text("someone@care.example");
  find<Gtk::Button>("smartLoginCloseButton").clicked();
  EXPECT_EQ(cancels_, 1);
  // The cancel callback of this fixture only counts, so the test takes the view down itself before
  // it looks at the store.
  host_->setContent(nullptr);
  EXPECT_EQ(smart_.newUsername(), "");
  EXPECT_FALSE(smart_.showNewUserForm());
}

}  // namespace
