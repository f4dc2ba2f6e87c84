#include "ulvi_common/services/route_permissions.h"

#include <charconv>
#include <cstdint>
#include <map>

namespace ulvi {

std::string_view toString(PermissionLevel level) {
  switch (level) {
    case PermissionLevel::public_:
      return "PermissionLevel.public";
    case PermissionLevel::basic:
      return "PermissionLevel.basic";
    case PermissionLevel::nurse:
      return "PermissionLevel.nurse";
    case PermissionLevel::doctor:
      return "PermissionLevel.doctor";
    case PermissionLevel::admin:
      return "PermissionLevel.admin";
    case PermissionLevel::medAdmin:
      return "PermissionLevel.medAdmin";
    case PermissionLevel::karvoAdmin:
      return "PermissionLevel.karvoAdmin";
    case PermissionLevel::kiosk:
      return "PermissionLevel.kiosk";
  }
  return "PermissionLevel.basic";
}

namespace {

using Table = std::map<std::string, RoutePermissions::Levels, std::less<>>;

Table firstUseTable() {
  using L = PermissionLevel;
  const RoutePermissions::Levels insights{L::doctor, L::medAdmin, L::karvoAdmin};
  return Table{
      {"/login", {L::public_}},
      {"/kiosk", {L::nurse, L::doctor, L::medAdmin, L::karvoAdmin, L::kiosk}},
      {"/insights/alert-list", insights},
      {"/insights/statistics", insights},
  };
}

Table& table() {
  static Table routes = firstUseTable();
  return routes;
}

// The role code of the maker's administrators, who may open every location that has an entry (and no other).
constexpr std::string_view kMakerAdminRoleText = "5";

}  // namespace

bool RoutePermissions::hasPermission(std::string_view location, const std::optional<std::string>& role) {
  const auto& routes = table();
  auto it = routes.find(location);
  // Closed unless an entry opens it: a screen whose entry was forgotten must not be open to every role.
  if (it == routes.end()) return false;
  const Levels& levels = it->second;
  if (levels.count(PermissionLevel::public_)) return true;
  if (!role) return false;
  if (*role == kMakerAdminRoleText) return true;
  return levels.count(getRolePermissionLevel(*role)) > 0;
}

void RoutePermissions::addRoutePermission(std::string location, Levels levels) {
  table()[std::move(location)] = std::move(levels);
}

bool RoutePermissions::hasEntry(std::string_view location) { return table().count(location) > 0; }

PermissionLevel RoutePermissions::getRolePermissionLevel(std::string_view role) {
  std::int64_t code = 0;
  const char* end = role.data() + role.size();
  auto [ptr, ec] = std::from_chars(role.data(), end, code);
  if (role.empty() || ec != std::errc() || ptr != end) return PermissionLevel::basic;
  switch (code) {
    case 0:
      return PermissionLevel::kiosk;
    case 2:
      return PermissionLevel::nurse;
    case 3:
      return PermissionLevel::doctor;
    case 4:
      return PermissionLevel::admin;
    case 5:
    case 10:
      return PermissionLevel::karvoAdmin;
    case 11:
      return PermissionLevel::medAdmin;
    default:
      return PermissionLevel::basic;
  }
}

void RoutePermissions::resetForTesting() { table() = firstUseTable(); }

}  // namespace ulvi
