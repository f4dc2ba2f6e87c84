// The login page on a display: its layout by window width, the forgotten-password request against a loopback
// server, the recent users, and the password sign-in up to the navigation after it.
#include "ulvi_common/presentation/login/widgets/login_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/combinators.h"
#include "base/net/soup_http_client.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/auth/reset_password_request_use_case_impl.h"
#include "ulvi_common/presentation/login/widgets/login_text_fields.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::test::session {
namespace {

using ulvi::User;

// One value serves the accepted credential check, the remembered records and the typed sign-ins,
// so a test can also look for it in the printed output.
constexpr const char* kPassword = "Secret-Pw-19";

// The logistic instance at the loopback server; no other server.
struct LoopbackClients : ulvi::ApiClientsInterface {
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> client;
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> logistic() const override { return client; }
  // The other two accessors answer null, so the requests of these tests can go out through the
  // logistic client alone.
  std::shared_ptr<ulvi::ulvi_api::Swagger> openapi() const override { return nullptr; }
  std::shared_ptr<ulvi::ulvi_api::SwaggerUlvicore> ulvicoreClient(const std::string&) const override { return nullptr; }
};

// A login that succeeds as the real one does: the user lands in the token store.
struct HoldingLoginUseCase : ulvi::LoginUseCase {
  // Set by the fixture to put the user into the session. It runs before execute() returns, so the
  // code awaiting the login already finds the session held.
  std::function<void(std::shared_ptr<User>)> hold;
  // Null until a test sets it. A login then still counts as a call, but holds nothing and answers
  // null.
  std::shared_ptr<User> user;
  std::optional<Millis> delay;  // of virtual time
  // Counted before the delay, so a login that is still waiting already shows here.
  int calls = 0;
  base::async::Task<std::shared_ptr<User>> execute(ulvi::LoginParams) override {
    ++calls;
    if (delay) co_await base::async::delay(*delay);
    if (user && hold) hold(user);
    co_return user;
  }
};

// Drives the real login screen over a real UserStore. Only the password reset goes out over HTTP,
// to server_; login and credential check are in-process doubles that a test adjusts before acting.
// A test calls show(), works the widgets by name, and calls settle() before it looks at the
// result.
class LoginScreenTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    base::net::SoupHttpClientOptions http;
    // A proxy configured on the machine could otherwise take the requests meant for the loopback
    // server.
    http.useSystemProxy = false;
    auto clients = std::make_shared<LoopbackClients>();
    clients->client = ulvi::ulvi_api::SwaggerUlvicore::create(server_.baseUrl(),
                                                              std::make_shared<base::net::SoupHttpClient>(http), {});
    ulvi::ResetPasswordRequestUseCaseImpl::Deps reset;
    reset.clients = clients;
    reset.errorDisplay = errorDisplay_;
    login_->hold = [this](std::shared_ptr<User> u) { holdUser(kLogistic, std::move(u)); };
    // The credential double accepts this one pair. Tests that sign in hand the same user object to
    // login_, so check and login agree on the person.
    checkCredentials_->username = "ann@home.test";
    checkCredentials_->password = kPassword;
    checkCredentials_->user = makeUser("ann@home.test", 2, "home");
    // The doubles are passed as shared pointers, so a user or delay that a test sets on login_
    // later still reaches this store.
    users_ =
        std::make_shared<ulvi::UserStore>(isLoggedIn_, saveLoginStatus_, login_, loginKiosk_, errorStore_,
                                          std::make_shared<ulvi::ResetPasswordRequestUseCaseImpl>(std::move(reset)),
                                          changePassword_, whoAmI_, checkCredentials_, services());
    scheduler_.runUntilIdle();
  }
  // The order matters: dialogs are closed while their host exists, the host goes before the window
  // that contains it, and the scheduler then runs what the closing queued, while the user store is
  // still there. A test that never called show() has no host, hence the check.
  void TearDown() override {
    if (host_) host_->closeAllDialogs();
    host_.reset();
    window_.reset();
    scheduler_.runUntilIdle();
    users_.reset();
    SessionTest::TearDown();
  }

  // Each call makes a fresh form and validator but shares the user store, history and popup, so a
  // second show() starts with empty fields while the session state carries over. A test may change
  // the result before passing it to show().
  ulvi::LoginScreenServices screenServices() {
    ulvi::LoginScreenServices s;
    s.users = users_;
    s.history = loginHistory_;
    s.form = std::make_shared<ulvi::FormStore>();
    s.validator = std::make_shared<ulvi::FieldsValidatorStore>();
    s.popup = popup_;
    s.isLinuxKiosk = [] { return false; };
    s.takeDestination = [this]() -> base::async::Task<std::optional<std::string>> {
      // Moving out of an optional leaves it engaged with a moved-from string. Without the reset a
      // second call would answer that string instead of no destination.
      auto d = std::move(destination_);
      destination_.reset();
      co_return d;
    };
    s.navigate = [this](std::string location) { navigations_.push_back(std::move(location)); };
    s.scheduler = &scheduler_;
    // Stands in for the synchronising overlay. Its click calls the completion, so the test decides
    // when the overlay ends, independently of the login.
    s.options.syncScreen = [](std::function<void()> done) -> std::unique_ptr<Gtk::Widget> {
      auto button = std::make_unique<Gtk::Button>("synchronising");
      button->set_name("fakeSyncScreen");
      button->signal_clicked().connect(done);
      return button;
    };
    return s;
  }

  // The screen in a window `width` wide (800 high), laid out.
  void show(int width, ulvi::LoginScreenServices s) {
    // A repeated call replaces the earlier window and host, so every width or case starts on a
    // newly built page.
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(width, 800);
    host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
    host_->setContent(ulvi::makeLoginScreen(std::move(s)));
    window_->add(*host_);
    window_->show_all();
    // The X server answers the window's size in its own time: wait for it, then for the layout after it.
    EXPECT_TRUE(pumpGlib([&] {
      // Window events come in real time while the screen's own work waits on the virtual
      // scheduler, so the predicate runs that work on each look.
      scheduler_.runUntilIdle();
      return window_->get_allocated_width() == width && host_->get_allocated_width() == width;
    }));
    settle();
  }
  void show(int width = 800) { show(width, screenServices()); }

  // Lets the screen's loads, posts and GTK's layout finish.
  void settle() {
    // Scheduler work can queue GTK work and the other way round, so the two alternate for a few
    // rounds. Waits of virtual time stay pending here; they need advance().
    for (int i = 0; i < 5; ++i) {
      scheduler_.runUntilIdle();
      ui::test::flush();
    }
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  // Asks for all matches, so a missing widget is an answer and not a failed lookup. It tells that
  // the widget exists, not that it is visible.
  bool has(std::string_view key) { return !ui::test::findAll(*host_, key).empty(); }
  void type(std::string_view key, const std::string& text) { find<Gtk::Entry>(key).set_text(text); }

  // A login a minute after the previous one.
  void remember(const std::string& username, bool withPin = true) {
    // Gives each login its own time, which settles the newest-first order the tiles are checked
    // against.
    clock_.advance(std::chrono::minutes(1));
    auto user = makeUser(username, 2, "home");
    if (withPin) {
      run(loginHistory_->saveEncryptedPassword(*user, kPassword, "1234", "home"));
    } else {
      // Records the login without storing a password, so the history knows the user but has no
      // credentials to offer.
      run(loginHistory_->recordLogin(*user));
    }
  }

  tevra::test::FakeServer server_;
  std::shared_ptr<HoldingLoginUseCase> login_ = std::make_shared<HoldingLoginUseCase>();
  std::shared_ptr<ulvi::UserStore> users_;
  std::optional<std::string> destination_;
  std::vector<std::string> navigations_;
  // Declared before the host that is built on it, so it is destroyed after it.
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_;
  std::unique_ptr<Gtk::Window> window_;
};

TEST_F(LoginScreenTest, ContentWidthFooterLayoutAndVersionFollowTheWindowWidth) {
  ulvi::FakePackageInfoSource package({"tevra", "com.karvo.tevra", "1.4.2", "57"});
  // Puts the fake package data in place for this scope. It is declared after the source it refers
  // to, so it goes first.
  ulvi::ScopedPackageInfoSource scoped(package);
  struct Case {
    int width;
    int content;  // the column with its side margins
    int margins;
    const char* footer;
  };
  // At 500 the column fills the window: 452 of its own plus 48 of margins. At 800 it takes 400 and
  // at 1200 it takes 360, both without margins, and the footer turns horizontal only in the widest
  // case.
  for (const auto& c : std::vector<Case>{{500, 500, 48, "loginFooterVertical"},
                                         {800, 400, 0, "loginFooterVertical"},
                                         {1200, 360, 0, "loginFooterHorizontal"}}) {
    SCOPED_TRACE(c.width);
    show(c.width);
    auto& content = find<Gtk::Widget>("loginBodyContent");
    // The column's width is set from the page's allocation, so it takes one more layout pass (a frame).
    EXPECT_TRUE(pumpGlib([&] {
      int requested = 0, unused = 0;
      content.get_size_request(requested, unused);
      // GTK reports -1 for a width that was not requested, so the first condition keeps the wait
      // going until the page has set one.
      return requested > 0 && content.get_allocated_width() == requested;
    }));
    // The allocated width leaves out the widget's margins, so they are added to compare with the
    // whole column.
    EXPECT_EQ(content.get_allocated_width() + content.get_margin_start() + content.get_margin_end(), c.content);
    EXPECT_EQ(content.get_margin_start() + content.get_margin_end(), c.margins);
    EXPECT_TRUE(has(c.footer));
    EXPECT_EQ(find<Gtk::Label>("loginFooterVersion").get_text(), "Version v1.4.2+57");
    EXPECT_EQ(find<Gtk::Label>("loginTitle").get_text(), ui::tr("tevra.welcome_back"));
  }
}

TEST_F(LoginScreenTest, ForgottenPasswordShowsTheLinkSentViewOrKeepsTheAddressAfterAServerError) {
  struct Case {
    int status;
    bool sent;
  };
  for (const auto& c : std::vector<Case>{{200, true}, {500, false}}) {
    SCOPED_TRACE(c.status);
    // Both replies carry the same body; the status alone separates success from failure.
    server_.route("POST", "/user/rset", tevra::test::Reply::json(R"({"data":true})", c.status));
    // The user store outlives the page. After the first case it is still at the link-sent view, so
    // it is put back to the login form before the next page is built.
    users_->showLoginForm();
    show();
    find<Gtk::Button>("loginForgotPasswordButton").clicked();
    settle();
    EXPECT_EQ(find<Gtk::Label>("loginTitle").get_text(), ui::tr("tevra.forgot_password_title"));
    type("forgotPasswordEmailField", "nurse@home.test");
    find<Gtk::Button>("forgotPasswordSendButton").clicked();
    // The reply comes over a real socket, so virtual time cannot bring it. The GLib loop has to
    // run until the store stops sending.
    ASSERT_TRUE(pumpGlib([&] {
      scheduler_.runUntilIdle();
      return !users_->isSendingResetPasswordEmail();
    }));
    settle();
    ASSERT_FALSE(server_.requestsTo("/user/rset").empty());
    if (c.sent) {
      EXPECT_EQ(find<Gtk::Label>("loginTitle").get_text(), ui::tr("tevra.check_your_email"));
      EXPECT_EQ(find<Gtk::Label>("loginResetEmail").get_text(), "nurse@home.test");
    } else {
      EXPECT_TRUE(find<Gtk::Widget>("snackBar").get_style_context()->has_class("error"));
      EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("auth.login.error.reset_link_failed"));
      // After the failure the form stays and keeps the address, so the person can send it again
      // without typing.
      EXPECT_EQ(find<Gtk::Entry>("forgotPasswordEmailField").get_text(), "nurse@home.test");
    }
  }
}

TEST_F(LoginScreenTest, AnAddressThatIsNotOneIsRefusedBeforeAnyRequest) {
  show();
  find<Gtk::Button>("loginForgotPasswordButton").clicked();
  settle();
  // The first address is well formed but for the space at its end, which shows that the input is
  // not trimmed before the check. The second has no @.
  for (const char* typed : {"nurse@home.test ", "nurse.home.test"}) {
    SCOPED_TRACE(typed);
    type("forgotPasswordEmailField", typed);
    find<Gtk::Button>("forgotPasswordSendButton").clicked();
    settle();
    EXPECT_EQ(find<Gtk::Label>("forgotPasswordEmailField_error").get_text(),
              ui::tr("auth.login.error.field_valid_email"));
  }
  // Checked once after both attempts, so it covers the two of them.
  EXPECT_TRUE(server_.requestsTo("/user/rset").empty());
}

TEST_F(LoginScreenTest, EightRememberedUsersGiveTheSixNewestTiles) {
  // remember() moves the clock on by a minute each time, so user8 is the newest of these and user1
  // the oldest.
  for (int i = 1; i <= 8; ++i) remember("user" + std::to_string(i) + "@home.test");
  remember("nopin@home.test", false);  // newest, but nothing stored: not listed
  show();
  std::vector<std::string> tiles;
  // Keeps the keys that start with the tile prefix and cuts off its 14 characters, which leaves
  // the username.
  for (const auto& key : ui::test::keys(find<Gtk::Widget>("userQuickSelectorRow")))
    if (key.rfind("quickUserTile_", 0) == 0) tiles.push_back(key.substr(14));
  // Eight users have credentials and six tiles fit, so user2 and user1 fall off the end.
  EXPECT_EQ(tiles, (std::vector<std::string>{"user8@home.test", "user7@home.test", "user6@home.test", "user5@home.test",
                                             "user4@home.test", "user3@home.test"}));

  // A person whose data are cleared elsewhere goes once the history's length changes; the next one moves up.
  ASSERT_TRUE(run(loginHistory_->clearUserData("user8@home.test")));
  settle();
  tiles.clear();
  for (const auto& key : ui::test::keys(find<Gtk::Widget>("userQuickSelectorRow")))
    if (key.rfind("quickUserTile_", 0) == 0) tiles.push_back(key.substr(14));
  // The page was not rebuilt: the row follows the history by itself, and user2 fills the place
  // that became free.
  EXPECT_EQ(tiles, (std::vector<std::string>{"user7@home.test", "user6@home.test", "user5@home.test", "user4@home.test",
                                             "user3@home.test", "user2@home.test"}));
}

TEST_F(LoginScreenTest, ARememberedUserWithoutAUsablePasswordFillsTheAddressAndSendsNothing) {
  // A credential record that keeps no password, neither encrypted nor in clear.
  remember("bea@home.test", false);
  run(storage_->write("user_credentials_bea@home.test", R"({"username":"bea@home.test","organizationLabel":"home"})"));
  show();
  find<Gtk::Button>("quickUserTile_bea@home.test").clicked();
  settle();
  EXPECT_EQ(find<Gtk::Entry>("login_email_field").get_text(), "bea@home.test");
  // is_focus() asks for the focus widget within its window, so the check does not depend on the
  // display giving that window the keyboard.
  EXPECT_TRUE(find<Gtk::Entry>("login_password_field").is_focus());
  EXPECT_TRUE(checkCredentials_->calls.empty());
  EXPECT_EQ(login_->calls, 0);
}

TEST_F(LoginScreenTest, AWrongPasswordShowsTheAuthenticationErrorAndNoSyncOverlay) {
  show();
  type("login_email_field", "ann@home.test");
  type("login_password_field", "Wrong-Pw-1");
  find<Gtk::Button>("login_submit_button").clicked();
  settle();
  // The check was asked once and refused, and the sign-in ended there: neither the overlay nor the
  // login itself was started.
  EXPECT_EQ(checkCredentials_->calls.size(), 1u);
  EXPECT_EQ(find<Gtk::Label>("tevraPopupMessage").get_text(), ui::tr("auth.login.error.authentication_failed"));
  EXPECT_FALSE(has("fakeSyncScreen"));
  EXPECT_EQ(login_->calls, 0);
  EXPECT_TRUE(navigations_.empty());
}

TEST_F(LoginScreenTest, TooShortPasswordIsRefusedByTheForm) {
  show();
  type("login_email_field", "ann@home.test");
  // Five characters are below the minimum, so the validator stops the form before the credential
  // check is asked.
  type("login_password_field", "12345");
  find<Gtk::Button>("login_submit_button").clicked();
  settle();
  EXPECT_EQ(find<Gtk::Label>("login_password_field_error").get_text(),
            ulvi::loginFieldMessage(std::string(ulvi::FieldsValidatorStore::kFieldPasswordMinLength)));
  EXPECT_TRUE(checkCredentials_->calls.empty());
}

// The overlay's completion and the 1 s wait after the login both ask to navigate: the first one goes, the second
// would undo a destination the first one took.
TEST_F(LoginScreenTest, ALoginNavigatesOnceToTheStoredDestination) {
  // Without a user the login double would answer null and hold no session.
  login_->user = checkCredentials_->user;
  destination_ = "/insights/alert-list";
  show();
  type("login_email_field", "ann@home.test");
  type("login_password_field", kPassword);
  find<Gtk::Button>("login_submit_button").clicked();
  settle();
  ASSERT_TRUE(has("fakeSyncScreen"));
  EXPECT_EQ(login_->calls, 1);
  // Ends the overlay while the wait after the login is still pending, so this is the first request
  // to navigate and the one that takes the stored destination.
  find<Gtk::Button>("fakeSyncScreen").clicked();
  settle();
  EXPECT_FALSE(has("fakeSyncScreen"));
  // Goes past the 1 s wait, so a second navigation would appear as a second entry in the list
  // below.
  advance(std::chrono::milliseconds(1500));
  settle();
  EXPECT_EQ(navigations_, (std::vector<std::string>{"/insights/alert-list"}));
  EXPECT_FALSE(printed(kPassword));
}

TEST_F(LoginScreenTest, AKioskShowsTheStartupCheckUntilItsKioskSessionExistsThenAFormWithoutRememberedUsers) {
  // Stores a user with credentials first, so the missing selector at the end comes from the kiosk
  // mode and not from an empty history.
  remember("user1@home.test");
  auto s = screenServices();
  s.isLinuxKiosk = [] { return true; };
  s.options.kioskStartupCheck = [](std::function<void()> onVersionTap) -> std::unique_ptr<Gtk::Widget> {
    auto check = std::make_unique<Gtk::Button>("checking");
    check->set_name("fakeStartupCheck");
    check->signal_clicked().connect(onVersionTap);
    return check;
  };
  show(800, std::move(s));
  EXPECT_TRUE(has("fakeStartupCheck"));
  EXPECT_FALSE(has("login_email_field"));
  // The kiosk session arrives while the page is on display. The page must swap the check for the
  // form without being built again.
  holdKioskUser(kLogistic, makeUser("kiosk-7", 0, "home"));
  settle();
  EXPECT_FALSE(has("fakeStartupCheck"));
  EXPECT_TRUE(has("login_email_field"));
  EXPECT_FALSE(has("userQuickSelector"));
  EXPECT_FALSE(has("loginRememberMe"));
}

// The page going while the login runs loses the navigation, never the login.
TEST_F(LoginScreenTest, APageThatGoesDuringTheLoginNavigatesNowhereAndTheLoginStillEnds) {
  login_->user = checkCredentials_->user;
  // Keeps the login running in virtual time, so the page can be replaced between its start and its
  // end.
  login_->delay = Millis(500);
  show();
  type("login_email_field", "ann@home.test");
  type("login_password_field", kPassword);
  find<Gtk::Button>("login_submit_button").clicked();
  settle();
  ASSERT_TRUE(has("fakeSyncScreen"));
  host_->setContent(std::make_unique<Gtk::Label>("another page"));
  // Passes both the 500 ms login and the 1 s wait after it, so a navigation that outlived the page
  // would have happened by now.
  advance(Millis(3000));
  settle();
  EXPECT_TRUE(users_->isLoggedIn());
  EXPECT_TRUE(navigations_.empty());
  EXPECT_TRUE(popup_->message().empty());
}

}  // namespace
}  // namespace tevra::test::session
