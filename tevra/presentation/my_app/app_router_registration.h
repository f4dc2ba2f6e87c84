#pragma once

#include <memory>

namespace ui {
class Navigator;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::presentation::my_app {

class AppRouter;

// The router over the root navigator with the session's services from `locator` (UserStore, the fleet store,
// the preferences), registered as AppRouter and as the session's router. The usage-event tracking and the
// smart login dialog are wired by their own registrations through AppRouter's services when they exist.
std::shared_ptr<AppRouter> registerAppRouter(ulvi::di::ServiceLocator& locator, ui::Navigator& navigator);

}  // namespace tevra::presentation::my_app
