#pragma once

// The application's URL router over the root navigator: every navigation runs the redirect, follows at most
// five chained redirects, then shows the first route the location matches (or the error page). Guarded pages
// opened by a kiosk account alone come behind the kiosk-protected wrapper, which shows the kiosk view and
// asks for a user login. Screens not built yet show a placeholder named after their route pattern until
// their own builder is set.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "tevra/presentation/my_app/utils/routes/app_redirect.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"

namespace Gtk {
class Widget;
}
namespace ui {
class Navigator;
}

namespace tevra::presentation::my_app {

class AppRouter final : public ulvi::SessionRouterInterface {
 public:
  static constexpr int kRedirectLimit = 5;
  static constexpr base::async::Millis kLoginRequestDelay{100};
  static constexpr base::async::Millis kDisclaimerLeaveDelay{100};

  // What a page is built from: the location and the route's path parameters (decoded text).
  struct RouteState {
    RouteLocation location;
    std::map<std::string, std::string> params;
  };
  using PageBuilder = std::function<std::unique_ptr<Gtk::Widget>(const RouteState&)>;

  struct Services {
    std::shared_ptr<RedirectSession> session;
    // Usage events (route changes, system errors): started and never awaited; none until wired.
    std::function<base::async::Task<void>(std::string path)> trackRouteChange{};
    std::function<base::async::Task<void>(std::string text)> trackSystemError{};
    // Writes "destination_url_after_login"; not awaited.
    std::function<base::async::Task<void>(std::string location)> storeDestination{};
    // The smart login dialog of a kiosk: true when a user logged in.
    std::function<base::async::Task<bool>()> showSmartLoginDialog{};
    // UserStore.acceptDisclaimer.
    std::function<void()> acceptDisclaimer{};
    // The home choice: the guided installation's setup rather than the home screen.
    std::function<bool()> homeShowsSotraSetup{};
    // The kiosk view the kiosk-protected wrapper shows; a placeholder until set.
    std::function<std::unique_ptr<Gtk::Widget>()> kioskView{};
    // The permission disclaimer screen given its all-accepted callback; by default over the secure storage.
    std::function<std::unique_ptr<Gtk::Widget>(std::function<void()> onAllAccepted)> disclaimerScreen{};
  };

  AppRouter(ui::Navigator& navigator, Services services,
            base::async::Scheduler& scheduler = base::async::Scheduler::current());
  ~AppRouter() override;
  AppRouter(const AppRouter&) = delete;
  AppRouter& operator=(const AppRouter&) = delete;

  // Installs the start-up permission table (once, before the root view runs).
  static void initializePermissions();

  // Navigates to `location` (path and query).
  void go(const std::string& location) override;
  std::string currentLocation() const override { return location_; }
  void closeScreens() override;
  // Replaces the placeholder of `pattern` by the screen's own builder.
  void setPage(const std::string& pattern, PageBuilder builder);

  // The location shown (after redirects), or empty before the first navigation.
  const std::string& location() const { return location_; }
  ui::Navigator& navigator() const { return navigator_; }
  base::async::Scheduler& scheduler() const { return scheduler_; }
  const Services& services() const { return services_; }

  // Navigates on a later turn of the loop (a page leaving itself); nothing once the router is gone.
  void goLater(std::string location);

 private:
  std::unique_ptr<Gtk::Widget> buildPage(const std::string& pattern, const RouteState& state, bool guarded);
  std::unique_ptr<Gtk::Widget> buildRoute(const std::string& pattern, const RouteState& state);
  std::unique_ptr<Gtk::Widget> errorPage(const std::string& message);
  void track(const std::string& path, const std::string& failurePrefix);
  void onDisclaimerAccepted();

  ui::Navigator& navigator_;
  Services services_;
  base::async::Scheduler& scheduler_;
  std::map<std::string, PageBuilder> pages_;
  std::string location_;
  base::async::TimerHandle pendingLeave_;
  base::async::TimerHandle pendingDenied_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tevra::presentation::my_app
