// The router on the display: pages after redirects, the guard of a kiosk account alone, the error page and
// the access-denied message, on a manual scheduler.
#include "tevra/presentation/my_app/app_router.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <deque>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/route_permissions.h"

namespace tevra::presentation::my_app {
namespace {

// A session whose answers the tests change while the router runs. The router holds the same shared
// object, so a new value counts from its next question on.
struct FakeSession final : RedirectSession {
  bool user = false;
  bool kiosk = false;
  std::optional<std::string> roleCode;
  bool isLoggedIn() const override { return user; }
  bool isKioskLoggedIn() const override { return kiosk; }
  bool isSyncingAfterLogin() const override { return false; }
  // An empty role compares unequal to "5", so a session without a role is no admin and needs no
  // check of its own.
  bool isKarvoAdmin() const override { return roleCode == "5"; }
  bool isLinuxKiosk() const override { return false; }
  bool hasCurrentOrganization() const override { return true; }
  std::optional<std::string> role() const override { return roleCode; }
};

// Members are built in the order written: the scheduler before its installer, the panel and
// scheduler before the host, the host before the navigator that refers to it. The router comes
// last because it needs all of them. The callbacks below capture this, so a fixture must stay
// where it was built.
struct Fixture {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  ui::Navigator navigator{*host};
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::vector<std::string> tracked;
  // One completer for each tracked route, kept unanswered until the fixture is destroyed.
  std::deque<base::async::Completer<void>> pendingEvents;
  int loginRequests = 0;
  ui::DialogHandle loginDialog;
  std::unique_ptr<AppRouter> router;

  Fixture() {
    // The permissions are static state shared by all tests, so they are cleared before being
    // filled here and cleared again in the destructor.
    ulvi::RoutePermissions::resetForTesting();
    AppRouter::initializePermissions();
    AppRouter::Services services;
    services.session = session;
    services.trackRouteChange = [this](std::string path) -> base::async::Task<void> {
      tracked.push_back(path);
      // A usage event that has not answered yet holds up nothing.
      pendingEvents.emplace_back();
      return pendingEvents.back().future();
    };
    // The smart login dialog: a modal on the root overlay answering what it is closed with.
    services.showSmartLoginDialog = [this]() -> base::async::Task<bool> {
      ++loginRequests;
      return answer(host->openDialog(
          [this](ui::DialogHandle handle) {
            loginDialog = handle;
            auto content = std::make_unique<Gtk::Label>("login");
            content->set_name("smartLoginDialog");
            return content;
          },
          {}));
    };
    router = std::make_unique<AppRouter>(navigator, std::move(services), scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
  }
  ~Fixture() {
    // The router goes before the navigator and host it uses. The usage events are then answered so
    // that whatever waits for them can finish, and the last scheduler run carries out what
    // remains.
    router.reset();
    for (auto& event : pendingEvents) event.complete();
    host.reset();
    scheduler.runUntilIdle();
    ulvi::RoutePermissions::resetForTesting();
  }
  // Turns the dialog's untyped result into a bool. Closing without a value gives an empty any, and
  // the has_value test comes first because any_cast would throw on it. So close(true) gives true
  // and close() gives false.
  static base::async::Task<bool> answer(base::async::Task<std::any> dialog) {
    auto result = co_await std::move(dialog);
    co_return result.has_value() && std::any_cast<bool>(result);
  }
  // Needs a page on the host, as it dereferences the content without a test; shows() tests for one
  // first.
  Gtk::Widget& page() { return *host->content(); }
  bool shows(const std::string& key) { return host->content() && !ui::test::findAll(page(), key).empty(); }
};

TEST(AppRouterTest, AKioskAccountAloneSeesTheKioskViewThenTheLoginDialog) {
  Fixture f;
  f.session->kiosk = true;
  f.session->roleCode = "0";
  int statisticsBuilt = 0;
  // The builder counts its calls, which lets the test prove that the guarded page was not even
  // built, not merely hidden.
  f.router->setPage("/insights/statistics", [&](const AppRouter::RouteState&) {
    ++statisticsBuilt;
    return std::make_unique<Gtk::Label>("statistics");
  });
  f.router->go("/insights/statistics");
  // The location is already the requested one although the kiosk view stands in its place; the
  // guard swaps the page and does not redirect.
  EXPECT_EQ(f.router->location(), "/insights/statistics");
  EXPECT_EQ(statisticsBuilt, 0);
  EXPECT_TRUE(f.shows("KioskView"));
  EXPECT_FALSE(f.shows("/insights/statistics"));
  EXPECT_EQ(f.host->dialogCount(), 0);

  // The login dialog is not requested at once, so the count of dialogs was still zero before this
  // delay passed.
  f.scheduler.advance(AppRouter::kLoginRequestDelay);
  EXPECT_EQ(f.loginRequests, 1);
  ASSERT_EQ(f.host->dialogCount(), 1);

  // A doctor logs in through the dialog: the statistics page shows, then the router moves home.
  f.session->user = true;
  // The session has to change before the dialog closes, since the router reads it again once the
  // answer arrives.
  f.session->roleCode = "3";
  EXPECT_EQ(ui::test::findAll(*f.host->dialogFrame(0), "smartLoginDialog").size(), 1u);
  f.loginDialog.close(true);
  EXPECT_EQ(f.router->location(), "/insights/statistics");
  EXPECT_EQ(statisticsBuilt, 0);  // after the next frame
  f.scheduler.advance(base::async::Millis(16));
  f.scheduler.runUntilIdle();
  EXPECT_EQ(statisticsBuilt, 1);
  EXPECT_EQ(f.router->location(), "/home");
  EXPECT_EQ(f.loginRequests, 1);
}

TEST(AppRouterTest, AClosedLoginDialogGoesBackToTheKiosk) {
  Fixture f;
  f.session->kiosk = true;
  f.session->roleCode = "0";
  f.router->go("/admin/ticketing/7");
  f.scheduler.advance(AppRouter::kLoginRequestDelay);
  ASSERT_EQ(f.host->dialogCount(), 1);
  f.loginDialog.close();  // no answer: nobody logged in
  // As after a successful login, the router acts on the answer one frame later, so time must move
  // before the location is read.
  f.scheduler.advance(base::async::Millis(16));
  f.scheduler.runUntilIdle();
  EXPECT_EQ(f.router->location(), "/kiosk");
  EXPECT_TRUE(f.shows("/kiosk"));
  EXPECT_EQ(f.loginRequests, 1);
}

TEST(AppRouterTest, RedirectsRefusalsParametersAndTheErrorPage) {
  Fixture f;
  f.router->go("/admin/care-units");  // nobody logged in
  EXPECT_EQ(f.router->location(), "/login");
  EXPECT_TRUE(f.shows("/login"));

  f.session->user = true;
  f.session->roleCode = "2";
  f.router->go("/admin/user-management");
  EXPECT_EQ(f.router->location(), "/home");
  EXPECT_TRUE(f.shows("/kiosk"));  // the home choice: the home screen
  EXPECT_EQ(f.host->snackBar(), nullptr);
  // The refusal redirects at once, but its message waits for the next frame, when the new page is
  // in place.
  f.scheduler.advance(base::async::Millis(16));
  ASSERT_NE(f.host->snackBar(), nullptr);
  EXPECT_TRUE(f.host->snackBar()->get_style_context()->has_class("access-denied"));

  f.session->roleCode = "4";
  f.router->go("/admin/ticketing/12abc");
  // "12abc" is not a whole number, and the route then uses 0 rather than the leading 12.
  EXPECT_EQ(ui::test::find<Gtk::Label>(f.page(), "id").get_text(), "0");
  f.router->go("/app/sessions/reset?token=a%26b&i=2");
  // The query is split before it is decoded: "%26" becomes an ampersand inside the token, so
  // "a%26b" gives "a&b" and does not start a new parameter.
  EXPECT_EQ(ui::test::find<Gtk::Label>(f.page(), "token").get_text(), "a&b");
  EXPECT_EQ(ui::test::find<Gtk::Label>(f.page(), "i").get_text(), "2");

  f.router->go("/user_edit");  // an entry but no route
  EXPECT_TRUE(f.shows("errorPage"));
  f.router->go("/");
  EXPECT_EQ(f.router->location(), "/home");
  // A refused route is tracked under the path that was asked for, not just under the one the
  // redirect led to.
  EXPECT_NE(std::find(f.tracked.begin(), f.tracked.end(), "/admin/user-management"), f.tracked.end());
}

}  // namespace
}  // namespace tevra::presentation::my_app
