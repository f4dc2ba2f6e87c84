#pragma once

// LoginScreen: the page of "/login". On a kiosk machine with neither a kiosk session nor a user it shows the
// kiosk start-up check; otherwise the login page body. Above them: the screen's error banner and, while a login
// synchronises, the synchronisation screen over everything. The sign-in handlers are LoginScreenStore's.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

class BadgeLoginService;
class FieldsValidatorStore;
class FormStore;
class LanguageStore;
class LoginHistoryStore;
class PinAttemptLimiter;
class PopupStore;
class UserStore;

// The synchronisation screen shown while a login runs, given its completion callback.
using LoginSyncScreenBuilder = std::function<std::unique_ptr<Gtk::Widget>(std::function<void()> onSyncComplete)>;
// The kiosk start-up check, given the version-tap handler.
using KioskStartupCheckBuilder = std::function<std::unique_ptr<Gtk::Widget>(std::function<void()> onVersionTap)>;
// A set-up offer after a password check: the window's overlay, account name, typed user name, password.
using LoginSetupOffer = std::function<base::async::Task<void>(ui::OverlayHost& host, std::string account,
                                                              std::string username, std::string password)>;

// What the application adds to the login screen; every member may stay empty.
struct LoginScreenOptions {
  // Empty: an empty box (the overlay then never completes; the login navigates after its 1 s wait).
  LoginSyncScreenBuilder syncScreen{};
  // Empty: an empty box.
  KioskStartupCheckBuilder kioskStartupCheck{};
  // The pattern offer on kiosks after the PIN offer (remember-me only).
  LoginSetupOffer offerPatternSetup{};
  // ModularDebugOverlayService.showDebugOverlay.
  std::function<void()> showDebugOverlay{};
  // Hides the on-screen keyboard.
  std::function<void()> hideKeyboard{};
};

struct LoginScreenServices {
  std::shared_ptr<UserStore> users;
  std::shared_ptr<LoginHistoryStore> history;
  std::shared_ptr<FormStore> form;
  std::shared_ptr<FieldsValidatorStore> validator;
  std::shared_ptr<PopupStore> popup;
  std::shared_ptr<LanguageStore> languages;
  std::shared_ptr<PinAttemptLimiter> pinLimiter;
  // While the screen lives it takes the badge logins.
  std::shared_ptr<BadgeLoginService> badgeLogin;
  std::function<bool()> isLinuxKiosk{};  // default KarvoApp::isLinuxKiosk
  // Reads and removes "destination_url_after_login".
  std::function<base::async::Task<std::optional<std::string>>()> takeDestination{};
  // "isLoggedIn" true, not awaited.
  std::function<void()> markLoggedIn{};
  std::function<void(std::string location)> navigate{};
  // The PIN offer (desktops).
  LoginSetupOffer offerPinSetup{};
  // The version text ("v1.4.2+57"); default the package information ("v?.?.?" when it cannot be read).
  std::function<base::async::Task<std::string>()> versionText{};
  base::async::Scheduler* scheduler = nullptr;  // default Scheduler::current()
  LoginScreenOptions options;
};

// The "/login" page over the given services. Named "loginScreen"; the synchronisation layer "loginSyncOverlay",
// the kiosk check's slot "loginKioskStartupCheck".
std::unique_ptr<Gtk::Widget> makeLoginScreen(LoginScreenServices services);

// The services from the locator: UserStore, LoginHistoryStore, FormStore (a new one), FieldsValidatorStore,
// PopupStore (a new one), LanguageStore, BadgeLoginService, SharedPreferenceHelper, the session's router, the
// PIN set-up offer of the registered PinSetupService (else of one over the locator), and a PIN attempt limiter
// over the process's secure storage.
LoginScreenServices loginScreenServices(di::ServiceLocator& locator, LoginScreenOptions options = {});

// makeLoginScreen(loginScreenServices(locator, options)): what the router's "/login" builds.
std::unique_ptr<Gtk::Widget> makeLoginScreen(di::ServiceLocator& locator, LoginScreenOptions options = {});

}  // namespace ulvi
