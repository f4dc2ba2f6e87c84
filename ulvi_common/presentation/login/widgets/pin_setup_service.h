#pragma once

// Offers the PIN set-up right after a password was checked, on desktops only, to users whose history shows no
// PIN or badge (or whose flags claim one that is not stored), and reports how it ended with a snack bar.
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

class BadgeReader;
class LoginHistoryStore;

struct PinSetupServiceDeps {
  LoginHistoryStore* history = nullptr;
  // Null: no card reader.
  BadgeReader* reader = nullptr;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk{};
  // AdminActionTrackingService::trackPinSetup; its failures are ignored.
  std::function<base::async::Task<void>(std::string username)> trackPinSetup{};
  // The servers' check of a password (the change mode asks for the current one).
  std::function<base::async::Task<bool>(std::string login, std::string password)> checkPassword{};
};

class PinSetupService {
 public:
  explicit PinSetupService(PinSetupServiceDeps deps) : deps_(std::move(deps)) {}

  // Completes when the offer is over (at once when nothing is offered). Never throws.
  base::async::Task<void> requestPinSetupAfterLogin(ui::OverlayHost& host, std::string username, std::string email,
                                                    std::string password);
  // The profile menu's change of PIN: no password is known, the deletion is offered. True when something was
  // stored or deleted.
  base::async::Task<bool> showPinChangeDialog(ui::OverlayHost& host, std::string username, std::string email,
                                              std::string organizationLabel);

 private:
  PinSetupServiceDeps deps_;
};

// The service over the locator's login history, card reader (SmartCardService, when registered) and session
// (UserStore.checkCredentials checks a password); it keeps what its deps point at alive.
std::shared_ptr<PinSetupService> makePinSetupService(
    di::ServiceLocator& locator, std::function<base::async::Task<void>(std::string username)> trackPinSetup = {});

}  // namespace ulvi
