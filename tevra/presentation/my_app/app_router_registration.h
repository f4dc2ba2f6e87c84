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
// the preferences), registered as AppRouter and as the session's router. The kiosk-protected pages get the
// smart login dialog and the kiosk page here; the usage-event tracking is wired by its own registration
// through AppRouter's services when it exists.
std::shared_ptr<AppRouter> registerAppRouter(ulvi::di::ServiceLocator& locator, ui::Navigator& navigator);

}  // namespace tevra::presentation::my_app
