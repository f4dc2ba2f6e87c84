#pragma once

// The application's routes, in matching order: a location matches the first route whose pattern its path
// fits, a segment starting with a colon being a path parameter. Each route names the location whose
// permission entry decides who may open it: its own pattern, or, for a route below another one, that one's.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevra::presentation::my_app {

struct RouteEntry {
  std::string_view pattern;
  // Built through the protected page: a kiosk account alone is asked for a user login first.
  bool guarded = false;
  std::string_view permissionLocation;
};

const std::vector<RouteEntry>& routeTable();

struct RouteMatch {
  const RouteEntry* route = nullptr;
  std::map<std::string, std::string> params;  // decoded text, never parsed into another route
};

std::optional<RouteMatch> matchRoute(std::string_view path);

// The location whose permission entry applies to `path`: the matched route's, else the path itself (a
// location with an entry but no route, such as "/user_edit").
std::string permissionLocation(std::string_view path);

// Installs the start-up permission table into RoutePermissions, in its order (later sets replace earlier ones).
void initializeRoutePermissions();

}  // namespace tevra::presentation::my_app
