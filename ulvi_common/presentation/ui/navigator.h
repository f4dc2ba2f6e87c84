#pragma once

#include <sigc++/signal.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace ui {

// Pages by route in the main window and popup routes shown as dialogs over them. Going to a page closes
// the open dialogs (their awaiters get none) and destroys the previous page.
class Navigator {
 public:
  using PageFactory = std::function<std::unique_ptr<Gtk::Widget>()>;

  using RouteSignal = sigc::signal<void(const std::string&)>;

  explicit Navigator(OverlayHost& host) : host_(host) {}

  void addRoute(std::string route, PageFactory page);
  void addPopupRoute(std::string route, DialogBuilder content, DialogOptions options = {});

  // False, and nothing changes, for a route that is not a page.
  bool go(const std::string& route);
  // Shows the page `page` builds under `route`, a location no added route names (a URL router's match), the
  // way go shows an added one.
  void show(const std::string& route, const PageFactory& page);
  // Closes the open dialogs and destroys the page, showing none until the next go or show.
  void closePage();
  // Opens a popup route; ends with its result. An unknown route ends at once with none.
  base::async::Task<std::any> push(const std::string& route);

  const std::string& currentRoute() const { return current_; }
  // Emitted after a page change and after a popup route opened or closed, with the route (empty for a
  // popup that closed).
  RouteSignal& signalRouteChanged() { return *routeChanged_; }
  OverlayHost& host() const { return host_; }

 private:
  struct Popup {
    DialogBuilder content;
    DialogOptions options;
  };
  OverlayHost& host_;
  std::map<std::string, PageFactory, std::less<>> pages_;
  std::map<std::string, Popup, std::less<>> popups_;
  std::string current_;
  // Shared with the popups' waits, which may end after the navigator went.
  std::shared_ptr<RouteSignal> routeChanged_ = std::make_shared<RouteSignal>();
};

}  // namespace ui
