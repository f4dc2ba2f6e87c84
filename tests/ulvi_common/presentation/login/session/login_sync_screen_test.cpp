// The post-login synchronisation screen over the session store, its values driven by the test.
#include "ulvi_common/presentation/login/session/login_sync_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"
#include "ulvi_common/presentation/login/session/splash_screen.h"
#include "ulvi_common/presentation/login/session/store/login_sync_model.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::test::session {
namespace {

using namespace std::chrono_literals;
using ulvi::UserStoreTestPeer;

// Publishes sync states through the session store and reads what the screen's widgets make of
// them; two short tests at the end cover the URL host parser and the splash page. publish() writes
// the values, notifies the listeners and flushes the widgets, so a test can look at the result
// straight away. The completion callback just counts its calls, and the screen shares the
// fixture's scheduler, so advance() can step exactly up to and over its delay. A screen must be
// closed before the base fixture is torn down.
class LoginSyncScreenTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    store_ = &makeStore();
    window_.set_default_size(1280, 800);
  }
  void TearDown() override {
    close();
    SessionTest::TearDown();
  }
  void open() {
    ulvi::LoginSyncScreenOptions options;
    options.onSyncComplete = [this] { ++completed_; };
    options.scheduler = &scheduler_;
    screen_ = ulvi::makeLoginSyncScreen(*store_, std::move(options));
    window_.add(*screen_);
    window_.show_all();
    ui::test::flush();
  }
  void close() {
    // Returning early lets a test close the screen itself and TearDown() call this again.
    if (!screen_) return;
    window_.remove();
    screen_.reset();
  }
  // Publishes a state and tells the listeners, as the login flow does.
  void publish(bool syncing, const std::string& step, double progress, std::vector<base::json::Json> statuses = {}) {
    // The values go in before the notification, so a listener that reads the store finds the new
    // step, not the previous one.
    UserStoreTestPeer::setSync(*store_, syncing, step, progress, std::move(statuses));
    store_->notifyListeners();
    ui::test::flush();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*screen_, key);
  }
  std::string message() { return find<Gtk::Label>("loginSyncStepMessage").get_text(); }
  std::string percent() { return find<Gtk::Label>("loginSyncProgressPercent").get_text(); }
  // The spinner and the icon take turns: a running step shows the spinner, while the start and
  // complete states show the icon.
  bool spinning() { return find<Gtk::Spinner>("loginSyncStepSpinner").get_visible(); }
  bool iconShown() { return find<Gtk::Image>("loginSyncStepIcon").get_visible(); }

  ulvi::UserStore* store_ = nullptr;
  Gtk::Window window_;
  std::unique_ptr<Gtk::Widget> screen_;
  int completed_ = 0;
};

TEST_F(LoginSyncScreenTest, AFirstLoginWalksTheSevenStepsAndHandsOverOnce500msAfterComplete) {
  open();
  // Nothing has been published yet, so this is the screen's starting state over a fresh store.
  EXPECT_EQ(message(), ui::tr("login.sync.authentication_successful"));
  EXPECT_EQ(percent(), "0%");
  EXPECT_TRUE(iconShown());
  EXPECT_FALSE(spinning());

  struct Step {
    const char* step;
    double progress;
    const char* key;
    const char* percent;
  };
  // The first two steps share one message, so the percentage is what tells them apart.
  const Step steps[] = {
      {"establishing_connection", 0.0, "login.sync.establishing_secure_connection", "0%"},
      {"securing_connection", 0.2, "login.sync.establishing_secure_connection", "20%"},
      {"syncing_organizations", 0.4, "login.sync.synchronizing_organizations", "40%"},
      {"loading_organizations", 0.6, "login.sync.loading_organizations", "60%"},
      {"loading_sensors", 0.85, "login.sync.loading_sensors", "85%"},
      {"finalizing", 0.9, "login.sync.finalizing", "90%"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    publish(true, s.step, s.progress);
    EXPECT_EQ(message(), ui::tr(s.key));
    EXPECT_EQ(percent(), s.percent);
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(iconShown());
    EXPECT_DOUBLE_EQ(find<Gtk::ProgressBar>("loginSyncProgressBar").get_fraction(), s.progress);
  }
  publish(false, "complete", 1.0);
  EXPECT_EQ(message(), ui::tr("login.sync.complete"));
  EXPECT_EQ(percent(), "100%");
  EXPECT_TRUE(iconShown());
  EXPECT_FALSE(spinning());
  // A repeated "complete" schedules nothing more.
  store_->notifyListeners();
  // The two steps pin the delay from both sides: no call at 499 ms, one at 500 ms. The repeated
  // notification came without any time passing, so a second timer would fall due at the same
  // moment and make the count 2.
  advance(499ms);
  EXPECT_EQ(completed_, 0);
  advance(1ms);
  EXPECT_EQ(completed_, 1);
  advance(2s);
  EXPECT_EQ(completed_, 1);
  EXPECT_TRUE(printed("LoginSyncScreen calling onSyncComplete now"));

  // An unknown step shows the green spinner with the generic line.
  publish(true, "reticulating", 0.95);
  // The text is the same as in the starting state, but the running sync puts the spinner in place
  // of the icon.
  EXPECT_EQ(message(), ui::tr("login.sync.authentication_successful"));
  EXPECT_TRUE(spinning());
}

TEST_F(LoginSyncScreenTest, ASecondLoginWaitsForTheNextRunToComplete) {
  // The store is already complete before the screen exists, as after an earlier login.
  UserStoreTestPeer::setSync(*store_, false, "complete", 1.0);
  open();
  EXPECT_EQ(message(), ui::tr("login.sync.complete"));
  EXPECT_EQ(percent(), "100%");
  store_->notifyListeners();
  // One second is twice the delay, so a callback wrongly armed by the old complete state would
  // have shown up by now.
  advance(1s);
  EXPECT_EQ(completed_, 0);
  publish(true, "establishing_connection", 0.0);
  publish(true, "finalizing", 0.9);
  // This complete follows running steps that the screen has seen, so it counts as the end of a new
  // run and starts the 500 ms delay.
  publish(false, "complete", 1.0);
  advance(500ms);
  EXPECT_EQ(completed_, 1);
}

TEST_F(LoginSyncScreenTest, AScreenThatWentWithinTheDelayDoesNotCallBack) {
  open();
  publish(true, "finalizing", 0.9);
  publish(false, "complete", 1.0);
  // Half of the 500 ms has passed, so the callback is still pending when the screen goes.
  advance(250ms);
  close();
  advance(1s);
  EXPECT_EQ(completed_, 0);
  // Its listener went with it.
  publish(true, "finalizing", 0.9);
  // publish() works on the store alone, so it can still be called with no screen open.
  publish(false, "complete", 1.0);
  advance(1s);
  EXPECT_EQ(completed_, 0);
}

TEST_F(LoginSyncScreenTest, TheServerPanelShowsOneRowPerRequestWhileOrganizationsAndSensorsLoad) {
  open();
  // The entries cover a URL with a port and path, an empty URL, text that holds no host and an
  // entry without a URL. In the labels checked below, a host is added in brackets when one can be
  // found, and otherwise the name stands alone.
  std::vector<base::json::Json> statuses{
      {{"name", "Broker"}, {"status", "waiting"}, {"elapsedMs", 1234}, {"url", "https://broker.example.com:8443/api"}},
      {{"name", "OpenAPI"}, {"status", "ready"}, {"elapsedMs", 300}, {"url", ""}},
      {{"name", "Logistic"}, {"status", "error"}, {"elapsedMs", 5000}, {"url", "no url here"}},
      {{"name", "Old"}, {"status", "offline"}, {"elapsedMs", 0}},
  };
  publish(true, "syncing_organizations", 0.4, statuses);
  // The step decides whether the panel exists, not the presence of statuses: the same list is
  // published for the next step, and there the rows appear.
  EXPECT_TRUE(ui::test::findAll(*screen_, "loginSyncApiStatusPanel").empty());
  publish(true, "loading_organizations", 0.6, statuses);
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowLabel0").get_text(), "Broker (broker.example.com)");
  // Elapsed time is shown in seconds with one decimal, so 1234 ms reads 1.2s. The ready and error
  // rows leave their times out.
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowState0").get_text(), "requesting... 1.2s");
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowLabel1").get_text(), "OpenAPI");
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowState1").get_text(), "ready");
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowLabel2").get_text(), "Logistic");
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowState2").get_text(), "error");
  EXPECT_TRUE(find<Gtk::Label>("loginSyncApiRowState2").get_style_context()->has_class("sync-error"));
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowState3").get_text(), "offline");
  // A refresh of the waiting entry.
  statuses[0]["elapsedMs"] = 1500;
  // publish() takes the list by value, so the changed entry reaches the store through this call
  // and not through the edit itself.
  publish(true, "loading_sensors", 0.85, statuses);
  EXPECT_EQ(find<Gtk::Label>("loginSyncApiRowState0").get_text(), "requesting... 1.5s");
  publish(true, "finalizing", 0.9, statuses);
  EXPECT_TRUE(ui::test::findAll(*screen_, "loginSyncApiStatusPanel").empty());
}

TEST(SyncHostTest, HostsOfEntryUrls) {
  EXPECT_EQ(ulvi::hostOfUrl("https://broker.example.com:8443/api?x=1"), "broker.example.com");
  // The user part, the brackets around the IPv6 address and the port are all stripped.
  EXPECT_EQ(ulvi::hostOfUrl("http://user@[::1]:80/"), "::1");
  // Without a scheme the text gives no host, even though it looks like one.
  EXPECT_EQ(ulvi::hostOfUrl("broker.example.com"), std::nullopt);
  // A scheme followed directly by a path leaves the host empty, which is reported as no host.
  EXPECT_EQ(ulvi::hostOfUrl("https:///path"), std::nullopt);
  EXPECT_EQ(ulvi::hostOfUrl(""), std::nullopt);
}

TEST(SplashScreenTest, TheDarkPageWithTheWhiteLogo) {
  auto splash = ulvi::makeSplashScreen();
  EXPECT_TRUE(splash->get_style_context()->has_class("splash-screen"));
  // The page is inspected without a window, as style classes can be read before a widget is shown.
  auto& logo = ui::test::find<Gtk::Widget>(*splash, "splashLogo");
  EXPECT_TRUE(logo.get_style_context()->has_class("brand-logo-white"));
}

}  // namespace
}  // namespace tevra::test::session
