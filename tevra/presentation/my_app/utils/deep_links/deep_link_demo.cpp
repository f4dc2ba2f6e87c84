// The demo link ("tevra://demo?email=...&password=...&autoLogin=true&redirect=..."): switches the demo mode on,
// keeps the page to open after the login, and logs the demonstration account in. Only where the deployment
// switched demo links on, never on a kiosk machine and never over a logged-in user: otherwise any link handed
// to a machine could replace its session by another account's.
#include <exception>

#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_uri.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

using ulvi::smartLogError;
using ulvi::smartPrint;

namespace {
constexpr const char* kDemoEmailKey = "demo_email";
}

base::async::Task<void> DeepLinkHandler::handleDemoLink(const DeepLinkUri& uri) {
  auto alive = alive_;
  smartPrint("[deeplink] Handling demo scenario: " + uri.path);
  const auto email = uri.queryParameter("email");
  const auto password = uri.queryParameter("password");
  const auto autoLogin = uri.queryParameter("autoLogin");
  const auto redirect = uri.queryParameter("redirect");
  const auto orgId = uri.queryParameter("orgId");
  smartPrint("[deeplink] Demo parameters - Email: " + email.value_or("null") +
             ", AutoLogin: " + autoLogin.value_or("null") + ", Redirect: " + redirect.value_or("null") +
             ", OrgId: " + orgId.value_or("null"));
  if (!demoSwitchOn()) {
    smartPrint("[deeplink] Demo scenario refused: demo links are switched off on this deployment");
    co_return;
  }
  if (linuxKiosk()) {
    smartPrint("[deeplink] Demo scenario refused: not on a kiosk machine");
    co_return;
  }
  if (services_.isLoggedIn && services_.isLoggedIn()) {
    smartPrint("[deeplink] Demo scenario refused: a user is logged in");
    co_return;
  }
  if (autoLogin != "true" || !email || email->empty() || !password || password->empty()) {
    smartPrint("[deeplink] Demo scenario: Missing required parameters for auto-login");
    smartPrint("[deeplink] Available parameters: email=" + email.value_or("null") +
               ", password=" + (password ? "***" : "null") + ", autoLogin=" + autoLogin.value_or("null"));
    co_return;
  }
  ulvi::demoModeActive = true;
  smartPrint("[deeplink] Demo mode activated for screenshots");
  if (redirect && !redirect->empty()) {
    pendingRedirect_ = demoRedirectLocation(*redirect);
    smartPrint("[deeplink] Demo: Deep link stored for later processing: " + maskLink(*pendingRedirect_));
  }
  // Only the e-mail is kept: nothing reads the password back, and a demonstration password has no place on
  // the machine once the login has used it.
  if (services_.setPreference) {
    try {
      co_await services_.setPreference(kDemoEmailKey, *email);
      smartPrint("Demo e-mail stored");
    } catch (const std::exception& e) {
      smartLogError("Error storing the demo e-mail: ", e);
    }
    if (!*alive) co_return;
  }
  runDemoLogin(*email, *password).detach();
}

base::async::Task<void> DeepLinkHandler::runDemoLogin(std::string email, std::string password) {
  auto alive = alive_;
  try {
    smartPrint("Performing auto-login for demo scenario...");
    if (!services_.login) throw std::runtime_error("no login service");
    co_await services_.login(std::move(email), std::move(password), "*");
    if (!*alive) co_return;
    if (services_.isLoggedIn && services_.isLoggedIn()) {
      smartPrint("[deeplink] Demo auto-login successful");
      smartPrint("[deeplink] Demo: Login completed, deep link will be processed by login reaction");
    } else {
      smartPrint("[deeplink] Demo auto-login failed");
    }
  } catch (const std::exception& e) {
    smartLogError("Error during demo auto-login: ", e);
  }
}

}  // namespace tevra::presentation::my_app
