// The room summary's state over the real alert, filter and fleet stores: the periods' ranges, which alerts
// the room shows and counts, the adaptive default period, the rows shown, and the hand-over to the alert list.
#include "tevra/presentation/features/kiosk/room_summary/store/summary_section_store.h"

#include <gtest/gtest.h>

#include "base/i18n/local_time.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "tevra/presentation/features/kiosk/room_summary/store/summary_periods.h"

namespace tevra::kiosk::summary {
namespace {

using namespace std::chrono_literals;
using ulvi::AlertType;
using ulvi::test::A;

TimePoint utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  return base::i18n::fromLocal(y, m, d, h, min, s, "UTC");
}

TEST(SummaryPeriods, RangesEndAtTheLastSecondOfTheirLastDay) {
  struct Case {
    const char* label;
    TimePoint now;
    TimePoint start;
    TimePoint end;
  } cases[] = {
      // 2026-03-09 is a Monday.
      {"This week", utc(2026, 3, 9, 15), utc(2026, 3, 9), utc(2026, 3, 9, 23, 59, 59)},
      {"Last week", utc(2026, 3, 9, 15), utc(2026, 3, 2), utc(2026, 3, 8, 23, 59, 59)},
      // On a Sunday last week ends seven days before today.
      {"Last week", utc(2026, 3, 15, 9), utc(2026, 3, 2), utc(2026, 3, 8, 23, 59, 59)},
      {"Last month", utc(2026, 1, 20, 8), utc(2025, 12, 1), utc(2025, 12, 31, 23, 59, 59)},
      {"This month", utc(2026, 3, 9, 15), utc(2026, 3, 1), utc(2026, 3, 9, 23, 59, 59)},
      {"Last 7 days", utc(2026, 3, 9, 15), utc(2026, 3, 2), utc(2026, 3, 9, 23, 59, 59)},
      {"Last 6 months", utc(2026, 3, 9, 15), utc(2026, 3, 9) - 180 * 24h, utc(2026, 3, 9, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    const auto range = convertToRange(c.label, c.now, "UTC");
    ASSERT_TRUE(range) << c.label;
    EXPECT_EQ(range->start, c.start) << c.label;
    EXPECT_EQ(range->end, c.end) << c.label;
  }
  EXPECT_FALSE(convertToRange("Custom", utc(2026, 3, 9), "UTC"));

  EXPECT_EQ(translationKeyFromLabel(std::nullopt), "common.date");
  EXPECT_EQ(translationKeyFromLabel("insights.time.this_week"), "insights.time.this_week");
  EXPECT_EQ(translationKeyFromLabel("last_6_months"), "last_6_months");
  EXPECT_EQ(translationKeyFromLabel("Last 30 days"), "insights.time.last_30_days");
  EXPECT_EQ(translationKeyFromLabel("Yesterday"), "common.date");
}

struct SummaryStoreTest : ::testing::Test {
  ulvi::test::AlertWorld world;
  std::shared_ptr<ulvi::ObservableOrganization> care = world.careWithWing();
  std::shared_ptr<ulvi::ObservableRoom> r1 = care->allRooms().peek().front();
  std::vector<std::string> navigated;
  int drawerSelections = 0;
  SummarySectionStore store{r1, services()};

  SummarySectionServices services() {
    SummarySectionServices s;
    s.alerts = world.alerts;
    s.filters = world.filters;
    s.fleet = world.fleet;
    s.navigate = [this](const std::string& path) { navigated.push_back(path); };
    s.selectEventsDrawerItem = [this] { ++drawerSelections; };
    s.timeZone = "UTC";
    return s;
  }

  // An alert of room r1 of "care", `ago` before the clock's now.
  std::shared_ptr<ulvi::ObservableAlert> add(const std::string& id, std::chrono::seconds ago,
                                             AlertType type = AlertType::fall, std::optional<std::string> status = {},
                                             std::string org = "care") {
    auto alert = ulvi::test::AlertWorld::alert(A{.id = id, .type = type, .at = world.clock.now() - ago, .org = org});
    alert->setStatus(std::move(status));
    world.alerts->updateAlertsFromSP({alert});
    return alert;
  }

  std::vector<std::string> ids(const Alerts& alerts) { return world.ids(alerts); }
};

TEST_F(SummaryStoreTest, TheDefaultPeriodIsTheShortestThatHoldsAnAlertOfTheRoom) {
  EXPECT_EQ(store.period().label, "Last 6 months");  // no alert at all

  // Neither false alerts, orientation changes nor another organization's alerts steer it.
  add("false", 2 * 24h, AlertType::fall, "False Alert");
  add("fa", 2 * 24h, AlertType::bedExit, "FA");
  add("oc", 1 * 24h, AlertType::orientationChange);
  add("other", 1 * 24h, AlertType::fall, std::nullopt, "elsewhere");
  add("old", 200 * 24h);
  EXPECT_EQ(store.period().label, "Last 6 months");
  EXPECT_TRUE(store.alertsInPeriod().empty());

  add("ten", 10 * 24h, AlertType::bedExit);
  EXPECT_EQ(store.period().label, "Last 30 days");
  EXPECT_EQ(store.period().key, "insights.time.last_30_days");
  EXPECT_EQ(ids(store.roomAlertsIgnoringDate()), (std::vector<std::string>{"ten", "old"}));

  // A choice holds from then on, also when the alerts would steer the default elsewhere.
  store.choosePeriod("Last month");
  add("now", 1h);
  EXPECT_TRUE(store.hasUserChoice());
  EXPECT_EQ(store.period().label, "Last month");
  EXPECT_EQ(ids(store.alertsInPeriod()), (std::vector<std::string>{"ten"}));  // 28 February
}

TEST_F(SummaryStoreTest, PeriodBoundsAreInsideAndAFutureDateCountsAsNow) {
  // Today is 2026-03-10; the last 7 days start on 3 March at 00:00.
  auto atStart = ulvi::test::AlertWorld::alert(A{.id = "start", .at = utc(2026, 3, 3)});
  auto before = ulvi::test::AlertWorld::alert(A{.id = "before", .at = utc(2026, 3, 3) - 1s});
  auto ahead = ulvi::test::AlertWorld::alert(A{.id = "ahead", .type = AlertType::bedExit, .at = utc(2026, 3, 12)});
  world.alerts->updateAlertsFromSP({atStart, before, ahead});
  store.choosePeriod("Last 7 days");
  EXPECT_EQ(ids(store.alertsInPeriod()), (std::vector<std::string>{"ahead", "start"}));
  const auto tiles = store.tiles();
  ASSERT_EQ(tiles.size(), 4u);  // "care" is served by the core server
  EXPECT_EQ(tiles[0].count, 1u);
  EXPECT_EQ(tiles[1].count, 1u);
}

TEST_F(SummaryStoreTest, ShowMoreAddsTwentyRows) {
  for (int i = 0; i < 35; ++i) add("a" + std::to_string(i), std::chrono::hours(i + 1));
  EXPECT_EQ(store.alertsInPeriod().size(), 35u);
  EXPECT_EQ(store.visibleCount(), 10u);
  EXPECT_EQ(store.remaining(), 25u);
  store.showMore();
  EXPECT_EQ(store.visibleCount(), 30u);
  EXPECT_EQ(store.remaining(), 5u);
  store.showMore();
  EXPECT_EQ(store.remaining(), 0u);
  // A shorter period keeps the count.
  store.choosePeriod("This week");
  EXPECT_EQ(store.visibleCount(), 50u);
}

// Opened before the room's alerts came, the summary loads until they are in: the first alert of a load does not
// settle the period, which the next might change.
TEST_F(SummaryStoreTest, LoadingUntilTheRoomsAlertsAreIn) {
  EXPECT_TRUE(store.awaitingAlerts());  // the fetch has not begun
  world.alerts->setLoadingState(true, "test");
  add("ten", 10 * 24h);
  EXPECT_TRUE(store.isLoading());
  add("two", 2 * 24h);
  world.alerts->setLoadingState(false, "test");
  EXPECT_FALSE(store.isLoading());
  EXPECT_EQ(store.period().label, "Last 7 days");

  // After a whole load the summary opens at once, loading only while the store loads and the period is empty.
  SummarySectionStore later{care->allRooms().peek().back(), services()};
  EXPECT_FALSE(later.awaitingAlerts());
  EXPECT_FALSE(later.isLoading());
  world.alerts->setLoadingState(true, "test");
  EXPECT_TRUE(later.isLoading());
}

// An account whose alerts never come, a failed load or a period chosen by hand end the wait.
TEST_F(SummaryStoreTest, TheWaitForTheAlertsEnds) {
  const struct {
    const char* what;
    std::function<void(SummarySectionStore&)> end;
  } cases[] = {
      {"waited", [this](SummarySectionStore&) { world.scheduler.advance(SummarySectionStore::kAlertsWait); }},
      {"chosen", [](SummarySectionStore& s) { s.choosePeriod("Last 30 days"); }},
      {"failed", [this](SummarySectionStore&) { world.alerts->setError(std::string("refused")); }},
  };
  for (const auto& c : cases) {
    SummarySectionStore waiting{r1, services()};
    EXPECT_TRUE(waiting.awaitingAlerts()) << c.what;
    c.end(waiting);
    EXPECT_FALSE(waiting.awaitingAlerts()) << c.what;
    EXPECT_FALSE(waiting.isLoading()) << c.what;
  }
}

TEST_F(SummaryStoreTest, SeeAllNarrowsTheFilterToTheRoomAndPeriodThenOpensTheAlertList) {
  add("ten", 10 * 24h);
  const auto before = world.filters->filterHistory().peek().size();
  store.seeAll();
  EXPECT_EQ(world.filters->filterHistory().peek().size(), before + 1);
  EXPECT_EQ(world.filters->selectedRooms().values(), (std::vector<std::string>{"r1"}));
  EXPECT_EQ(world.filters->selectedRoomsets().values(), (std::vector<std::string>{"Wing"}));
  EXPECT_EQ(world.filters->dateRange(), convertToRange("Last 30 days", world.clock.now(), "UTC"));
  EXPECT_EQ(world.filters->selectedDateOption(), "insights.time.last_30_days");
  EXPECT_EQ(navigated, (std::vector<std::string>{"/insights/alert-list"}));
  EXPECT_EQ(drawerSelections, 1);

  // The saved filter comes back.
  world.filters->popLastFilter();
  EXPECT_NE(world.filters->selectedRooms().values(), (std::vector<std::string>{"r1"}));
}

TEST(EventsCountTiles, CountsTheKindsOfTheTilesShown) {
  std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts;
  for (auto type : {AlertType::fall, AlertType::fall, AlertType::fall, AlertType::bedExit, AlertType::orientationChange,
                    AlertType::orientationChange, AlertType::longTermMissing})
    alerts.push_back(ulvi::test::AlertWorld::alert(A{.id = "x", .type = type, .at = utc(2026, 3, 1)}));
  const auto open = countEventTiles(alerts, false);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].count, 3u);
  EXPECT_EQ(open[1].count, 1u);
  const auto core = countEventTiles(alerts, true);
  ASSERT_EQ(core.size(), 4u);
  EXPECT_EQ(core[2].titleKey, "common.long_term_missing");
  EXPECT_EQ(core[2].count, 1u);
  EXPECT_EQ(core[3].count, 0u);
  EXPECT_EQ(countEventTiles({}, true)[0].count, 0u);
}

}  // namespace
}  // namespace tevra::kiosk::summary
