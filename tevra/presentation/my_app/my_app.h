#pragma once

// MyApp, the application's root view: the splash page while SplashStore is loading, else the application:
// the inactivity detector around everything, the global tap handler, and around the routed pages the
// on-screen keyboard, the floating windows and the chat overlay, over the router's root overlay. The
// error popup of the use cases is shown over every page.

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class FloatingWindowService;
class MultiFollowUpStoreInterface;
class PopupStore;
class SplashStore;
class UserActivityManagerInterface;
class UserStoreInterface;
}  // namespace ulvi

namespace tevra::presentation::my_app {

struct MyAppViewParts {
  // The router's root overlay (the navigator shows its pages there); the view takes it over.
  std::unique_ptr<ui::OverlayHost> overlay;
  // Outlive the view.
  ulvi::SplashStore* splash = nullptr;
  ulvi::UserActivityManagerInterface* activity = nullptr;
  // The floating windows and their session guard; none: no floating windows.
  const ulvi::UserStoreInterface* session = nullptr;
  ulvi::FloatingWindowService* floatingWindows = nullptr;
  ulvi::MultiFollowUpStoreInterface* followUps = nullptr;
  // Shown over every page (application-wide error messages); may be null.
  std::shared_ptr<ulvi::PopupStore> popup;
  bool isLinuxKiosk = false;
  // Called once, when the application is first shown after the splash (the router's first navigation).
  std::function<void()> onApplicationShown{};
  // The splash page; default a plain page of the splash style.
  std::function<std::unique_ptr<Gtk::Widget>()> splashPage{};
  // Wraps the routed pages in the support chat overlay; default none.
  std::function<std::unique_ptr<Gtk::Widget>(std::unique_ptr<Gtk::Widget>)> chatOverlay{};
  // The content of a follow-up window of a watched room; default the room's label.
  std::function<std::unique_ptr<Gtk::Widget>(const std::string& identifier, const std::string& label)>
      followUpContent{};
};

std::unique_ptr<Gtk::Widget> makeMyAppView(MyAppViewParts parts);

}  // namespace tevra::presentation::my_app
