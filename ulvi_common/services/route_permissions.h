#pragma once

// Which roles may open which route locations. One process-wide table from location text to the permission
// levels allowed there; start-up completes it once, then it is only read.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ulvi {

// `public_` opens a location to every role, an absent one included; `basic` is the level of every role code
// without a level of its own.
enum class PermissionLevel { public_, basic, nurse, doctor, admin, medAdmin, karvoAdmin, kiosk };

// "PermissionLevel." and the value's name ("PermissionLevel.public" for `public_`).
std::string_view toString(PermissionLevel level);

class RoutePermissions {
 public:
  using Levels = std::set<PermissionLevel>;

  // Whether a user with the role code `role` (decimal text) may open `location` (exact text). A location
  // without an entry is closed to every role: public locations have entries that say so.
  static bool hasPermission(std::string_view location, const std::optional<std::string>& role);
  // Stores `levels` for `location`, replacing any earlier set.
  static void addRoutePermission(std::string location, Levels levels);
  static bool hasEntry(std::string_view location);
  // The level of a role code given as decimal text; `basic` for any other code and for text that is no integer.
  static PermissionLevel getRolePermissionLevel(std::string_view role);

  // Back to the table as it is on first use (tests).
  static void resetForTesting();
};

}  // namespace ulvi
