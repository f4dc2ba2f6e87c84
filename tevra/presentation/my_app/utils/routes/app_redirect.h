#pragma once

// The decision the router takes before every navigation: stay, or go elsewhere, by session state and role.
// It never waits: the route-change usage event and the destination write are started and left to run.

#include <functional>
#include <optional>
#include <string>

#include "tevra/presentation/my_app/utils/routes/route_location.h"

namespace tevra::presentation::my_app {

// What the redirect reads of the session (tracked reads where the session is reactive).
class RedirectSession {
 public:
  virtual ~RedirectSession() = default;
  // A server user is logged in (the kiosk account alone does not count).
  virtual bool isLoggedIn() const = 0;
  virtual bool isKioskLoggedIn() const = 0;
  virtual bool isSyncingAfterLogin() const = 0;
  // Some logged-in user has role code 5.
  virtual bool isKarvoAdmin() const = 0;
  virtual bool isLinuxKiosk() const = 0;
  virtual bool hasCurrentOrganization() const = 0;
  // The role code, as decimal text, of the current organization's user when a user is logged in, else of the
  // kiosk account; none without one.
  virtual std::optional<std::string> role() const = 0;
};

struct RedirectHooks {
  // Started for every path but "" and "/"; not awaited.
  std::function<void(const std::string& path)> trackRouteChange{};
  // Keeps the location a person who was not logged in tried to open; not awaited.
  std::function<void(const std::string& location)> storeDestination{};
};

struct RedirectDecision {
  std::optional<std::string> location;  // none: stay
  bool accessDenied = false;            // show the access-denied message
  bool operator==(const RedirectDecision&) const = default;
};

RedirectDecision appRedirect(const RouteLocation& location, const RedirectSession& session,
                             const RedirectHooks& hooks = {});

// The root location's own redirect.
std::string rootRedirect(const RedirectSession& session);

// Whether a guarded page is shown behind the kiosk-protected wrapper: only a kiosk account is logged in.
bool needsKioskLogin(const RouteLocation& location, const RedirectSession& session);

}  // namespace tevra::presentation::my_app
