/*
 * Decides where a navigation ends up from the location and the session's answers, through an
 * ordered list of early returns: public pages, missing login, the kiosk page, organization choice,
 * then role permission. The order carries the rules, since each test relies on the earlier ones
 * having returned. Side effects go through the optional hooks, and logged locations pass through
 * maskLink first.
 */
#include "tevra/presentation/my_app/utils/routes/app_redirect.h"

#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "tevra/presentation/my_app/utils/routes/route_table.h"
#include "ulvi_common/services/route_permissions.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

const char* flag(bool b) { return b ? "true" : "false"; }

// Tests the full text, query included: the exact names match only without a query, while the
// prefixes also accept whatever follows, as in "/registration?step=2".
bool isPublic(const std::string& l) {
  return l == "/login" || l == "/reset" || l == "/test-localization" || startsWith(l, "/registration") ||
         startsWith(l, "/app/sessions/invitation") || startsWith(l, "/app/sessions/reset");
}

}  // namespace

RedirectDecision appRedirect(const RouteLocation& location, const RedirectSession& session,
                             const RedirectHooks& hooks) {
  const std::string& l = location.text;
  const std::string& p = location.path;
  if (!p.empty() && p != "/" && hooks.trackRouteChange) hooks.trackRouteChange(p);

  const bool user = session.isLoggedIn();
  const bool kiosk = session.isKioskLoggedIn();
  const bool syncing = session.isSyncingAfterLogin();
  ulvi::smartPrint("🔄 [REDIRECT] " + maskLink(l) + " (user: " + flag(user) + ", kiosk: " + flag(kiosk) +
                   ", syncing: " + flag(syncing) + ")");

  if (isPublic(l)) {
    // While the post-login synchronisation runs the login screen shows its progress.
    if (l == "/login" && (user || kiosk) && !syncing) return {user ? "/home" : "/kiosk"};
    return {};
  }
  if (!user && !kiosk) {
    ulvi::smartPrint("🔄 [REDIRECT] Not logged in, redirecting to login from " + maskLink(l));
    // A Linux kiosk remembers only video and room locations: "/room/12" is stored, "/home" is not.
    // The login redirect happens either way.
    const bool kept = !session.isLinuxKiosk() || startsWith(l, "/video/") || startsWith(l, "/room/");
    if (kept && hooks.storeDestination) hooks.storeDestination(l);
    return {"/login"};
  }
  if (l == "/kiosk") return {};
  // An empty "o" parameter counts as absent. The selector itself is exempt, otherwise it would
  // redirect to itself.
  if (user && session.isKarvoAdmin() && !session.isLinuxKiosk() && !session.hasCurrentOrganization() &&
      location.queryParameter("o").value_or(std::string()).empty() && !startsWith(l, "/organization-selector")) {
    return {"/organization-selector"};
  }
  if (ulvi::RoutePermissions::hasPermission(permissionLocation(p), session.role())) {
    ulvi::smartPrint("🔄 [REDIRECT] Access granted to " + maskLink(l));
    return {};
  }
  // The denied message is left out when the refused location is "/home" itself.
  if (user) return {"/home", l != "/home" && l != "/login"};
  // A kiosk account alone stays: the guarded page shows the kiosk view and asks for a user login.
  return {};
}

// A logged-in user takes precedence when a kiosk account is logged in as well.
std::string rootRedirect(const RedirectSession& session) {
  if (session.isLoggedIn()) return "/home";
  if (session.isKioskLoggedIn()) return "/kiosk";
  ulvi::smartPrint("🔐 Router Tevra: Redirection vers le login");
  return "/login";
}

// Covers the case in which appRedirect lets a kiosk account stay without permission; "/kiosk"
// needs no further login.
bool needsKioskLogin(const RouteLocation& location, const RedirectSession& session) {
  return session.isKioskLoggedIn() && !session.isLoggedIn() && location.text != "/kiosk";
}

}  // namespace tevra::presentation::my_app
