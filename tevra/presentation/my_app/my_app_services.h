#pragma once

// The root view's services over the service locator: the session (UserStore), the fleet store, the router,
// the kiosk authentication and health check, the kiosk file's time-outs, the activity manager, the floating
// windows and the overlay manager. What the shell's neighbours provide (drawers, deep links and the demo,
// tray and window, memory heartbeat, developer flow) comes in ShellHooks; an empty hook does nothing.

#include <functional>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "tevra/presentation/my_app/state/my_app_state.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::my_app {

class AppRouter;

struct ShellHooks {
  // NavDrawerStore: clear the kiosk, insights, admin and set-up tiles; configure the kiosk, insights,
  // set-up and admin drawers; the admin then the set-up drawer again.
  std::function<void()> clearDrawerTiles{};
  std::function<void()> configureDrawers{};
  std::function<void()> rebuildAdminDrawers{};
  // DeepLinkHandler and the demo scenario.
  std::function<base::async::Task<void>()> initDeepLinks{};
  std::function<base::async::Task<void>()> handleCommandLineArgs{};
  std::function<base::async::Subscription()> listenDeepLinkTokens{};
  std::function<bool()> hasPendingNavigation{};
  std::function<base::async::Task<void>()> processPendingNavigation{};
  std::function<void()> disposeDeepLinks{};
  std::function<bool()> demoModeActive{};
  std::function<base::async::Task<void>()> populateDemoData{};
  // Desktop services: the tray's close handling and the window's close listener, the memory heartbeat, the
  // developer flow. Without a close listener a close request ends the program as the window manager says.
  std::function<void()> handleWindowClose{};
  std::function<std::function<void()>(std::function<void()> onClose)> addWindowListener{};
  std::function<void()> startMemoryHeartbeat{};
  std::function<base::async::Task<void>()> runDevAutoFlow{};
};

// The root view's services from `locator` (which must hold the session, the fleet store and the router) and
// `hooks`. The router and the locator outlive the state.
MyAppServices makeMyAppServices(ulvi::di::ServiceLocator& locator, AppRouter& router, ShellHooks hooks);

}  // namespace tevra::presentation::my_app
