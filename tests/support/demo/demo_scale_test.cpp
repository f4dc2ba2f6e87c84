// The benchmarks' scale: the organization's people added, and the medical administrator's narrowed rights kept
// on the new care units (else the statistics and events screens of that account saw nothing at scale).
#include "tests/support/demo/demo_scale.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/demo/demo_state.h"

namespace tevra::demo {
namespace {

constexpr std::int64_t kNow = 1'767'225'600'000'000LL;  // 2026-01-01T00:00:00Z

// Each row holds a text, whether it is accepted and the four numbers it should give. The first
// field is the total of rooms, so "2000:20" expects 2000 / 20 = 100 rooms per unit, and "200:7" is
// refused, 200 not being a multiple of 7.
TEST(DemoScaleTest, ParsesUpToFourFields) {
  struct Case {
    const char* text;
    bool ok;
    int units, perUnit, alerts, users;
  };
  const Case cases[] = {
      {"2000", true, 10, 200, 0, 0},
      {"2000:20", true, 20, 100, 0, 0},
      {"2000:20:20000", true, 20, 100, 20000, 0},
      {"200:10:0:5000", true, 10, 20, 0, 5000},
      {"200:10:0:5000x", false, 0, 0, 0, 0},
      {"200:10:0:-1", false, 0, 0, 0, 0},
      {"200:7", false, 0, 0, 0, 0},
      {"x", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh scale for each row: "2000" names no units and expects the default of 10 to remain.
    DemoScale scale;
    ASSERT_EQ(parseScale(c.text, scale), c.ok) << c.text;
    // The zeros in the refused rows are only filling, as nothing is expected of the fields then.
    if (!c.ok) continue;
    EXPECT_EQ(scale.careUnits, c.units) << c.text;
    EXPECT_EQ(scale.roomsPerUnit, c.perUnit) << c.text;
    EXPECT_EQ(scale.alerts, c.alerts) << c.text;
    EXPECT_EQ(scale.users, c.users) << c.text;
  }
}

TEST(DemoScaleTest, AddsPeopleAndKeepsTheNarrowedRights) {
  DemoState state(7, kNow);
  // The oids are copied before the scale is applied, to check below that both accounts are still
  // the same people.
  const std::string medadmin = state.user("medadmin@tilleuls.demo.example")->oid;
  const std::string admin = state.user("admin@tilleuls.demo.example")->oid;
  // Without narrowed rights at the start, the checks on them below would prove nothing.
  ASSERT_FALSE(state.user("medadmin@tilleuls.demo.example")->coreRights.empty());
  std::size_t before = 0;
  for (const auto& u : state.users) before += u.organizationLabel == "tilleuls";

  applyScale(state, {.careUnits = 4, .roomsPerUnit = 5, .alerts = 10, .users = 5000, .nowMicros = kNow});

  std::size_t after = 0;
  std::set<std::string> names;
  for (const auto& u : state.users)
    if (u.organizationLabel == "tilleuls") {
      ++after;
      // insert gives false for a name already in the set, so a duplicate username fails here.
      EXPECT_TRUE(names.insert(u.username).second) << u.username;
    }
  EXPECT_EQ(after, before + 5000);
  const auto units = state.roomsetsOf("tilleuls");
  // Must stop the test on a mismatch, since units[0] is read below.
  ASSERT_EQ(units.size(), 4u);
  // The medical administrator on the first care unit only; every other person on all of them.
  const DemoUser* narrowed = state.user("medadmin@tilleuls.demo.example");
  ASSERT_NE(narrowed, nullptr);
  EXPECT_EQ(narrowed->oid, medadmin);
  EXPECT_EQ(narrowed->coreRights, std::vector<std::string>{units[0]->oid});
  for (const auto* rs : units) {
    // Compares pointers: true is expected for the first care unit and false for the other three.
    EXPECT_EQ(state.personHasRights(*rs, *narrowed), rs == units[0]) << rs->label;
    EXPECT_TRUE(state.personHasRights(*rs, *state.user("admin@tilleuls.demo.example"))) << rs->label;
    EXPECT_TRUE(state.personHasRights(*rs, *state.user("personne5000@tilleuls.demo.example"))) << rs->label;
  }
  // Empty core rights go with access to every care unit, as the loop above has just checked for
  // this account.
  EXPECT_TRUE(state.user("admin@tilleuls.demo.example")->coreRights.empty());
  EXPECT_EQ(state.user("admin@tilleuls.demo.example")->oid, admin);
}

}  // namespace
}  // namespace tevra::demo
