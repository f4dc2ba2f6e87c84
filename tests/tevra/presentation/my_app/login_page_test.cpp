// The application's "/login" page on a kiosk machine with no session: the start-up check against loopback
// servers (reached through the test-server switch, as a demonstration run reaches its server), its retries on
// virtual time, the kiosk authentication once a server answers, and the hidden way to the debug overlay.
#include "tevra/presentation/my_app/login_page.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"

namespace tevra::test::session {
namespace {

using namespace std::chrono_literals;

// Shows the real login screen with the application's own page options against three loopback
// servers that at first answer 503. Two clocks are at work: the HTTP traffic needs the real GLib
// loop, while retry delays pass only when a test advances the scheduler. until() and settle() pump
// both sides together, and neither moves virtual time forward. SetUp() must prepare the servers,
// the environment and the user store before show() builds the page from them.
class KioskLoginPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    for (auto& server : servers_) {
      // The index has a meaning in the tests: 0 is the OpenAPI server, 1 the broker, 2 the
      // logistic instance, as the environment below assigns them.
      server = std::make_unique<FakeServer>();
      answer(*server, 503);
    }
    env_.set("TEVRA_TEST_SERVER", "1");
    env_.set("TEVRA_TEST_OPENAPI_URL", servers_[0]->baseUrl());
    env_.set("API_ulvicoreBrokerEu_url", servers_[1]->baseUrl());
    env_.set("API_ulvicoreLogistic_url", servers_[2]->baseUrl());
    // What the real service does once it got in: the kiosk account is held.
    kioskAuth_->onCheck = [this] { holdKioskUser(kLogistic, makeUser("kiosk-7", 0, "home")); };
    // Registered before the user store is built and the page shown, so whoever looks the service
    // up gets the fake that counts its checks.
    locator_.registerSingleton<ulvi::KioskAuthServiceInterface>(kioskAuth_);
    users_ = std::make_shared<ulvi::UserStore>(isLoggedIn_, saveLoginStatus_, login_, loginKiosk_, errorStore_,
                                               resetPassword_, changePassword_, whoAmI_, checkCredentials_, services());
    scheduler_.runUntilIdle();
  }
  void TearDown() override {
    // The screen goes before the window that contains it, then the work left behind runs while the
    // user store still exists; the base class takes down its parts last.
    host_.reset();
    window_.reset();
    scheduler_.runUntilIdle();
    users_.reset();
    SessionTest::TearDown();
  }

  // Calling it again for the same server changes the answer, which is how a test brings a server
  // back from 503 to 200.
  static void answer(FakeServer& server, int status) { server.route("GET", "/alive", Reply::text("OK", status)); }

  void show() {
    ulvi::LoginScreenServices s;
    s.users = users_;
    s.history = loginHistory_;
    s.form = std::make_shared<ulvi::FormStore>();
    s.validator = std::make_shared<ulvi::FieldsValidatorStore>();
    s.popup = popup_;
    s.isLinuxKiosk = [] { return true; };
    s.takeDestination = []() -> base::async::Task<std::optional<std::string>> { co_return std::nullopt; };
    s.navigate = [](std::string) {};
    s.versionText = []() -> base::async::Task<std::string> { co_return std::string("v1.0.0"); };
    s.scheduler = &scheduler_;
    // The one part taken from the application; the destination, navigation and version text around
    // it are stubs.
    s.options = tevra::presentation::my_app::loginPageOptions(users_);
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(800, 800);
    host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
    host_->setContent(ulvi::makeLoginScreen(std::move(s)));
    window_->add(*host_);
    window_->show_all();
    settle();
  }
  // Runs the loop, the due timers and GTK's idle work until `done`.
  bool until(tevra::test::FunctionRef<bool()> done) {
    // Due timers run on every pass, but a timer set for later stays pending, so waiting here
    // cannot trigger an extra retry.
    return pumpGlib([&] {
      scheduler_.runUntilIdle();
      ui::test::flush();
      return done();
    });
  }
  void settle() {
    pumpGlib([&] { return scheduler_.runUntilIdle() == 0; }, 200ms);
    ui::test::flush();
  }
  bool has(std::string_view key) { return !ui::test::findAll(*host_, key).empty(); }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  std::string text(std::string_view key) { return find<Gtk::Label>(key).get_text(); }
  bool retryShown() {
    // The button can exist while hidden, so presence alone is not enough; has() comes first to
    // spare find() a missing key.
    return has("kioskInitializationRetryButton") && find<Gtk::Button>("kioskInitializationRetryButton").get_visible();
  }
  // Counts since the server started, so after the n-th check it is n.
  std::size_t probes(int i) const { return servers_[i]->requestsTo("/alive").size(); }

  std::unique_ptr<FakeServer> servers_[3];
  std::shared_ptr<ulvi::UserStore> users_;
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_;
  std::unique_ptr<Gtk::Window> window_;
};

TEST_F(KioskLoginPageTest, WithoutItsServersAKioskShowsTheCheckRetriesEveryTenSecondsAndGetsInOnceOneAnswers) {
  show();
  ASSERT_TRUE(has("kioskInitializationWidget")) << "the kiosk's login page shows nothing";
  EXPECT_TRUE(find<Gtk::Widget>("kioskInitializationWidget").get_mapped());
  EXPECT_FALSE(has("login_email_field"));
  // Its rows are the servers this run talks to.
  EXPECT_EQ(text("kioskServerUrl2"), servers_[2]->baseUrl());

  // The first check has to have failed visibly before time moves, as the retry delay is measured
  // from there.
  ASSERT_TRUE(until([&] { return retryShown(); }));
  EXPECT_TRUE(find<Gtk::Widget>("kioskInitializationErrorPanel").get_visible());
  EXPECT_TRUE(text("kioskInitializationErrorDetails").find(servers_[1]->baseUrl()) != std::string::npos);
  EXPECT_TRUE(find<Gtk::Widget>("kioskServerUnreachable0").get_visible());
  EXPECT_EQ(kioskAuth_->checks, 0);

  // Every 10 s, another check of the three.
  for (std::size_t attempt = 2; attempt <= 3; ++attempt) {
    // At attempt 2 the count is still 1 after 9999 ms and becomes 2 with the last millisecond.
    advance(9999ms);
    EXPECT_EQ(probes(0), attempt - 1);
    advance(1ms);
    ASSERT_TRUE(until([&] { return probes(2) == attempt && retryShown(); }));
    EXPECT_TRUE(find<Gtk::Widget>("kioskInitializationAttempt").get_visible());
  }
  EXPECT_EQ(kioskAuth_->checks, 0);

  // The logistic instance is back: the next check authenticates the kiosk, and the page leaves the check.
  answer(*servers_[2], 200);
  advance(10s);
  ASSERT_TRUE(until([&] { return kioskAuth_->checks == 1; }));
  ASSERT_TRUE(until([&] { return !has("kioskInitializationWidget"); }));
  EXPECT_TRUE(users_->isKioskLoggedIn());
  EXPECT_TRUE(has("login_email_field"));
  // Three more retry periods without a request: the fourth probe, the one that succeeded, stays
  // the last, and the kiosk is not authenticated twice.
  advance(30s);
  settle();
  EXPECT_EQ(kioskAuth_->checks, 1);
  EXPECT_EQ(probes(2), 4u);
}

TEST_F(KioskLoginPageTest, SevenTapsOnTheVersionCornerOpenTheShellsDebugOverlay) {
  int overlays = 0;
  auto chrome = std::make_shared<ui::ShellChrome>();
  chrome->showDebugOverlay = [&] { ++overlays; };
  // Registered before show(), so the page finds the chrome whenever it looks for it.
  locator_.registerSingleton(chrome);
  show();
  auto& corner = find<Gtk::EventBox>("kioskInitializationCopyright");
  // Six taps must do nothing; the seventh, on the same corner, opens the overlay once.
  for (int i = 0; i < 6; ++i) ui::test::press(corner);
  EXPECT_EQ(overlays, 0);
  ui::test::press(corner);
  EXPECT_EQ(overlays, 1);
}

}  // namespace
}  // namespace tevra::test::session
