/*
 * Checks the mapping from role codes to permission levels, and the route table that decides which
 * role may open a location. The table is static state shared by the whole process, so the fixture
 * resets it around each test.
 */
#include "ulvi_common/services/route_permissions.h"

#include <gtest/gtest.h>

namespace ulvi {
namespace {

using L = PermissionLevel;
using Role = std::optional<std::string>;

struct RoutePermissionsTest : ::testing::Test {
  // Resetting on both sides keeps entries added here, such as the replaced /kiosk set, out of
  // other tests.
  void SetUp() override { RoutePermissions::resetForTesting(); }
  void TearDown() override { RoutePermissions::resetForTesting(); }
};

TEST_F(RoutePermissionsTest, RoleCodesMapToLevels) {
  // The whole text has to be a known number: "2x" does not count as 2, and a value too large for
  // 64 bits falls back to basic like an unknown code.
  const std::vector<std::pair<std::string, L>> cases = {
      {"0", L::kiosk},       {"1", L::basic},      {"2", L::nurse},  {"3", L::doctor},
      {"4", L::admin},       {"5", L::karvoAdmin}, {"6", L::basic},  {"9", L::basic},
      {"10", L::karvoAdmin}, {"11", L::medAdmin},  {"12", L::basic}, {"-1", L::basic},
      {"nurse", L::basic},   {"", L::basic},       {"2x", L::basic}, {"99999999999999999999", L::basic},
  };
  for (const auto& [role, level] : cases) {
    SCOPED_TRACE(role);
    EXPECT_EQ(RoutePermissions::getRolePermissionLevel(role), level);
  }
}

TEST_F(RoutePermissionsTest, AnswersByEntryPublicLevelAndTheMakersAdministrators) {
  struct Case {
    const char* location;
    Role role;
    bool allowed;
  };
  RoutePermissions::addRoutePermission("/admin/care-units", {L::admin});
  // Codes 5 and 10 both map to karvoAdmin, yet only 5 passes the {admin} set, so that exception
  // hangs on the role code and not on the level.
  const std::vector<Case> cases = {
      {"/notification-preferences", std::nullopt, false},  // no entry: closed to all, the makers' too
      {"/notification-preferences", "5", false},
      {"/login", std::nullopt, true},
      {"/kiosk", std::nullopt, false},
      {"/kiosk", "3", true},  // the first-use set lists doctors
      {"/kiosk", "4", false},
      {"/admin/care-units", "5", true},  // role 5 passes a set without karvoAdmin
      {"/admin/care-units", "10", false},
      {"/insights/statistics", "10", true},
      {"/insights/statistics", "nurse", false},
      {"/kiosk/", "4", false},  // exact text: another location, without an entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.location) + " " + c.role.value_or("none"));
    EXPECT_EQ(RoutePermissions::hasPermission(c.location, c.role), c.allowed);
  }
  // A later set replaces the earlier one.
  RoutePermissions::addRoutePermission("/kiosk", {L::kiosk});
  // Code 3 passed through the first-use set above; the new set lists only kiosk, so nothing of the
  // old one is merged in.
  EXPECT_FALSE(RoutePermissions::hasPermission("/kiosk", "3"));
  EXPECT_TRUE(RoutePermissions::hasPermission("/kiosk", "0"));
}

}  // namespace
}  // namespace ulvi
