#include "tevra/presentation/my_app/utils/routes/route_table.h"

#include "tevra/presentation/my_app/utils/routes/route_location.h"
#include "ulvi_common/services/route_permissions.h"

namespace tevra::presentation::my_app {

namespace {

std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) out.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

bool fits(std::string_view pattern, std::string_view path, std::map<std::string, std::string>& params) {
  if (path.empty() || path.front() != '/') return false;
  const auto want = segments(pattern);
  const auto have = segments(path);
  if (want.size() != have.size()) return false;
  // "/" has no segment and fits only "/" itself.
  if (want.empty() && path != "/") return false;
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].front() == ':') {
      found[std::string(want[i].substr(1))] = decodeUriComponent(have[i]);
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  params = std::move(found);
  return true;
}

}  // namespace

const std::vector<RouteEntry>& routeTable() {
  static const std::vector<RouteEntry> table = {
      {"/login", false, "/login"},
      {"/permissions-disclaimer", false, "/permissions-disclaimer"},
      {"/app/sessions/invitation", false, "/app/sessions/invitation"},
      {"/app/sessions/reset", false, "/app/sessions/reset"},
      {"/home", true, "/home"},
      {"/admin/user-management", true, "/admin/user-management"},
      {"/admin/notification-management", true, "/admin/notification-management"},
      {"/admin/care-units", true, "/admin/care-units"},
      {"/admin/ticketing", true, "/admin/ticketing"},
      // A ticket is no more open than the ticket list.
      {"/admin/ticketing/:id", true, "/admin/ticketing"},
      {"/admin/sotra/setup", true, "/admin/sotra/setup"},
      {"/admin/sotra/sensors", true, "/admin/sotra/sensors"},
      {"/admin/sotra/network", true, "/admin/sotra/network"},
      {"/admin/sotra/troubleshooting", true, "/admin/sotra/troubleshooting"},
      {"/insights/alert-list", true, "/insights/alert-list"},
      {"/insights/statistics", true, "/insights/statistics"},
      {"/kiosk", false, "/kiosk"},
      {"/kiosk-provisioning", false, "/kiosk-provisioning"},
      {"/organization-selector", true, "/organization-selector"},
      {"/notification-preferences", true, "/notification-preferences"},
      // An event video opens the events screen: it is no more open than the event list.
      {"/video/:videoId", true, "/insights/alert-list"},
      {"/", false, "/"},
      {"/test-localization", false, "/test-localization"},
  };
  return table;
}

std::optional<RouteMatch> matchRoute(std::string_view path) {
  for (const auto& route : routeTable()) {
    RouteMatch match;
    if (fits(route.pattern, path, match.params)) {
      match.route = &route;
      return match;
    }
  }
  return std::nullopt;
}

std::string permissionLocation(std::string_view path) {
  if (auto match = matchRoute(path)) return std::string(match->route->permissionLocation);
  return std::string(path);
}

void initializeRoutePermissions() {
  using L = ulvi::PermissionLevel;
  using ulvi::RoutePermissions;
  const RoutePermissions::Levels home{L::nurse, L::doctor, L::admin, L::medAdmin, L::karvoAdmin};
  const RoutePermissions::Levels admin{L::admin, L::karvoAdmin, L::medAdmin};
  const RoutePermissions::Levels insights{L::doctor, L::medAdmin, L::karvoAdmin};
  RoutePermissions::addRoutePermission("/home", home);
  for (const char* location : {"/admin/user-management", "/admin/notification-management", "/admin/care-units",
                               "/admin/ticketing", "/admin/sotra/sensors", "/admin/sotra/network",
                               "/admin/sotra/troubleshooting", "/user_edit", "/user_invite", "/notification_edit"}) {
    RoutePermissions::addRoutePermission(location, admin);
  }
  RoutePermissions::addRoutePermission("/insights/alert-list", insights);
  RoutePermissions::addRoutePermission("/insights/statistics", insights);
  RoutePermissions::addRoutePermission("/kiosk", {L::nurse, L::medAdmin, L::karvoAdmin, L::kiosk, L::admin});
  RoutePermissions::addRoutePermission("/kiosk-provisioning", {L::medAdmin, L::karvoAdmin, L::kiosk, L::admin});
  RoutePermissions::addRoutePermission("/organization-selector", {L::karvoAdmin, L::admin});
  RoutePermissions::addRoutePermission("/home", home);
  // A location without an entry is closed: the set-up screen shows the organization's onboarding, an
  // administrator's business; the notification preferences are every signed-in user's own.
  RoutePermissions::addRoutePermission("/admin/sotra/setup", admin);
  RoutePermissions::addRoutePermission("/notification-preferences",
                                       {L::basic, L::nurse, L::doctor, L::admin, L::medAdmin, L::karvoAdmin, L::kiosk});
  // The pages shown before anybody signs in, and the root that only redirects, stay open.
  for (const char* location :
       {"/permissions-disclaimer", "/app/sessions/invitation", "/app/sessions/reset", "/", "/test-localization"}) {
    RoutePermissions::addRoutePermission(location, {L::public_});
  }
}

}  // namespace tevra::presentation::my_app
