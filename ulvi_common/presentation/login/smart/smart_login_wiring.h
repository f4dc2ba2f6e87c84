#pragma once

// The kiosk personal logins put together from the service locator, for the application to hand to the router,
// the top bar and the login screen. The locator's LoginHistoryStore, UserStore, CheckCredentialsUseCase and
// SmartPatternLoginStore (registerKioskLoginStores) are looked up at each call; the SmartPatternLoginService the
// wiring answers through is registered in the locator by the first wiring made (over that wiring's host).
#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

struct SmartLoginWiring {
  // SmartPatternLoginService.showSmartLoginDialog: false at once unless the smart login applies.
  std::function<base::async::Task<bool>()> showSmartLoginDialog{};
  // SmartPatternLoginService.checkRights.
  std::function<base::async::Task<bool>()> checkRights{};
  // The pattern set-up offer after a password check (the login screen's offerPatternSetup).
  std::function<base::async::Task<void>(ui::OverlayHost& host, std::string account, std::string username,
                                        std::string password)>
      offerPatternSetup{};
};

// `locator` and `host` must outlive what this returns.
SmartLoginWiring makeSmartLoginWiring(di::ServiceLocator& locator, ui::OverlayHost& host);

}  // namespace ulvi
