#include "ulvi_common/api/syncer/sp/alert_grouping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ulvi_common/api/syncer/sp/alert_sync_fixture.h"

namespace ulvi::sp::test {
namespace {

class AlertGroupingTest : public AlertSyncTest {
 protected:
  static std::shared_ptr<ObservableAlert> alert(std::string id, wire::DateTime date, AlertType type,
                                                std::optional<std::string> fallId = std::nullopt) {
    return makeAlert({.date = date, .id = std::move(id), .type = type, .fallId = std::move(fallId)});
  }
  static std::shared_ptr<ObservableAlert> covering(std::string id, wire::DateTime date, std::string coveringId,
                                                   bool validated = false) {
    auto a = alert(std::move(id), date, AlertType::bedExit);
    a->setCoveringAlertId(std::move(coveringId));
    a->setIsValidated(validated);
    return a;
  }
};

TEST_F(AlertGroupingTest, AFallGroupHangsUnderItsStrongestOldestMemberDatedAtTheFirst) {
  auto exit1000 = alert("e", at(10, 0), AlertType::bedExit, "F");
  auto fall1001 = alert("f1", at(10, 1), AlertType::fall, "F");
  auto fall1002 = alert("f2", at(10, 2), AlertType::fall, "F");
  auto alone = alert("x", at(9, 0), AlertType::fall, "");  // an empty fall id is none
  fall1002->setHasVideo(true);

  const AlertList grouped = groupAlertsByKey({fall1002, alone, exit1000, fall1001});
  ASSERT_EQ(grouped, (AlertList{fall1001, alone}));
  EXPECT_EQ(fall1001->date(), at(10, 0));
  EXPECT_EQ(fall1001->children(), (AlertList{exit1000, fall1002}));
  EXPECT_TRUE(fall1001->hasVideo());
  EXPECT_TRUE(fall1001->videoAvailable());
  EXPECT_FALSE(fall1002->videoAvailable());  // the child keeps its own flags
  EXPECT_EQ(alone->children(), std::nullopt);

  // Regrouping the grouped list gives the same groups; flattening hands the children back.
  EXPECT_EQ(regroupAlerts(grouped), grouped);
  EXPECT_EQ(fall1001->children(), (AlertList{exit1000, fall1002}));
  EXPECT_EQ(flattenAlertGroups(grouped), (AlertList{fall1001, exit1000, fall1002, alone}));
  EXPECT_EQ(fall1001->children(), std::nullopt);
}

TEST_F(AlertGroupingTest, KeysGoGroupKeyThenFallIdThenBurstOfUnvalidatedAlerts) {
  auto keyed = alert("k", at(8, 0), AlertType::bedExit, "F");
  keyed->setGroupKey("server-group");
  EXPECT_EQ(groupAlertsByKey({keyed}), AlertList{keyed});
  EXPECT_EQ(keyed->date(), at(8, 0));
  EXPECT_EQ(keyed->children(), std::nullopt);

  // X is validated: it stays alone, the two alerts naming it are grouped among themselves.
  auto x = alert("X", at(10, 0), AlertType::fall);
  x->setIsValidated(true);
  auto a = covering("a", at(10, 1), "X");
  auto b = covering("b", at(10, 2), "X");
  auto validated = covering("v", at(10, 3), "Y", true);  // no burst key of its own
  auto single = covering("s", at(10, 4), "Z");
  const AlertList grouped = groupAlertsByKey({x, a, b, validated, single});
  EXPECT_EQ(grouped, (AlertList{single, validated, a, x}));
  EXPECT_EQ(a->children(), AlertList{b});

  // Unvalidated, X leads the burst.
  x->setIsValidated(false);
  EXPECT_EQ(regroupAlerts(grouped), (AlertList{single, validated, x}));
  EXPECT_EQ(x->children(), (AlertList{a, b}));
}

TEST_F(AlertGroupingTest, AMemberWithTheParentsIdDisappearsButIdlessMembersStay) {
  auto first = alert("same", at(10, 0), AlertType::fall, "F");
  auto again = alert("same", at(10, 1), AlertType::bedExit, "F");
  EXPECT_EQ(groupAlertsByKey({again, first}), AlertList{first});
  EXPECT_EQ(first->children(), AlertList{});

  auto p = alert("", at(11, 0), AlertType::fall, "G");
  auto q = alert("", at(11, 1), AlertType::fall, "G");
  EXPECT_EQ(groupAlertsByKey({p, q}), AlertList{p});
  EXPECT_EQ(p->children(), AlertList{q});
}

TEST_F(AlertGroupingTest, AGroupKeyWrittenAsABurstMeetsTheBurstItNames) {
  auto keyed = alert("k", at(10, 0), AlertType::fall);
  keyed->setGroupKey("burst:X");
  auto named = covering("n", at(10, 1), "X");
  EXPECT_EQ(groupAlertsByKey({named, keyed}), AlertList{keyed});
  EXPECT_EQ(keyed->children(), AlertList{named});
}

// What a grouped list shows of each alert: its id, date, video flags and children's ids.
std::vector<std::string> shownGroups(const AlertList& list) {
  std::vector<std::string> out;
  for (const auto& a : list) {
    std::string line = a->id() + "@" + std::to_string(a->date().micros) + (a->hasVideo() ? "v" : "-") +
                       (a->videoAvailable() ? "a" : "-");
    if (const auto& children = a->children())
      for (const auto& c : *children) line += " " + c->id();
    out.push_back(std::move(line));
  }
  return out;
}

// More alerts than the sort's runs, many at one time: falls in groups, bursts (some under an alert that leads
// them), duplicates of a parent's id, video on children. Worked a few hundred alerts a step, the grouping gives
// what it gives in one go.
TEST_F(AlertGroupingTest, ALargeListGroupedInSlicesIsGroupedAsInOneGo) {
  constexpr int kCount = 9'000;
  auto make = [](int i) {
    const std::string id = i % 97 == 3 ? "dup" + std::to_string(i % 5) : "a" + std::to_string(i);
    const AlertType type = i % 3 == 0 ? AlertType::fall : i % 3 == 1 ? AlertType::bedExit : AlertType::noBedReturn;
    std::optional<std::string> fallId;
    if (i % 4 == 0) fallId = "F" + std::to_string(i % 400);
    auto a = makeAlert({.date = atMs(1'700'000'000'000 + static_cast<std::int64_t>(i * 7'919 % 600) * 60'000),
                        .id = id,
                        .type = type,
                        .fallId = fallId});
    if (i % 4 == 1 && i % 7 == 0) a->setCoveringAlertId("a" + std::to_string(i % 50 * 4 + 1));
    a->setIsValidated(i % 13 == 0);
    a->setHasVideo(i % 11 == 0);
    return a;
  };
  AlertList once, sliced;
  for (int i = 0; i < kCount; ++i) {
    once.push_back(make(i));
    sliced.push_back(make(i));
  }
  const AlertList byOne = groupAlertsByKey(once);
  AlertGrouping grouping(sliced);
  int steps = 0;
  while (grouping.step(377)) ++steps;
  const AlertList bySteps = grouping.take();
  EXPECT_GT(steps, 50);
  EXPECT_LT(byOne.size(), once.size());
  EXPECT_EQ(shownGroups(bySteps), shownGroups(byOne));
}

// Alerts of no group, more than the sort's runs and many at one time: the order is one stable sort's.
TEST_F(AlertGroupingTest, ManyAlertsOfNoGroupKeepTheirOrderAmongEquals) {
  AlertList alerts;
  for (int i = 0; i < 10'000; ++i)
    alerts.push_back(
        alert("a" + std::to_string(i), atMs(static_cast<std::int64_t>(i * 31 % 40) * 1'000), AlertType::fall));
  AlertList expected = alerts;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a->date().micros > b->date().micros; });
  EXPECT_EQ(groupAlertsByKey(alerts), expected);
}

TEST(AlertTypePriority, FollowsTheTable) {
  const std::vector<std::pair<int, int>> table = {{5, 6}, {4, 5}, {6, 4}, {7, 3}, {3, 2}, {0, 1}, {11, 0}, {-1, 0}};
  for (const auto& [code, priority] : table) EXPECT_EQ(alertTypePriority(code), priority) << code;
}

}  // namespace
}  // namespace ulvi::sp::test
