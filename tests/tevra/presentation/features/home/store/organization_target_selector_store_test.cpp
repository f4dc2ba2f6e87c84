#include "tevra/presentation/features/home/store/organization_target_selector_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tevra::home {
namespace {

TEST(OrganizationTargetFilterTest, LeavesOutTheCurrentOrganizationAndMatchesInLowerCase) {
  struct Case {
    const char* label;
    std::optional<std::string> customer;
    const char* query;
    bool passes;
  };
  const Case cases[] = {
      {"karvo", "Karvo SA", "", false},  // the kiosk's current organization, whatever the query
      {"karvo", "Karvo SA", "kar", false},
      {"clinic-nord", std::nullopt, "", true},
      {"clinic-nord", std::nullopt, "NORD", true},
      {"CLINIC", std::nullopt, "clinic", true},
      {"hospital-7", "Hôpital Élysée", "ÉLYSÉE", true},  // accented capitals too
      {"hospital-7", "Hôpital Élysée", "zzz", false},
      {"clinic-nord", std::nullopt, " nord", false},  // the query is not trimmed
      {"clinic nord", std::nullopt, " nord", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " / '" + c.query + "'");
    EXPECT_EQ(passesTargetFilter(c.label, c.customer, "karvo", c.query), c.passes);
  }
}

TEST(OrganizationTargetFilterTest, CountsTheFiguresOfATile) {
  const std::vector<RoomsetFacts> roomsets = {
      {"Care unit A", 3, {1, -1, std::nullopt}},  // unknown counts in the total only
      {std::nullopt, 1, {0}},                     // no label counts; 0 is online
      {"_hidden", 4, {1, 1}},                     // "_": rooms counted, sensors not
  };
  EXPECT_EQ(organizationFigures(roomsets), (OrganizationFigures{3, 8, 4, 2}));
  EXPECT_EQ(organizationFigures({{"_a", 2, {1}}, {"_b", 1, {1}}}), (OrganizationFigures{2, 3, 0, 0}));
}

}  // namespace
}  // namespace tevra::home
