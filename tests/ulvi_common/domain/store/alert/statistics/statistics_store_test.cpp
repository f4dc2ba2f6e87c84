#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/async/completer.h"
#include "base/i18n/local_time.h"
#include "tests/ulvi_common/domain/store/alert/statistics/statistics_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization.h"

namespace ulvi::test {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;
using namespace std::chrono_literals;

// Answers each fetch only when the test says so, in any order.
struct HeldRepository : StatisticsRepository {
  std::vector<base::async::Completer<StatisticsModelPtr>> pending;
  std::vector<std::string> apis;
  base::async::Task<StatisticsModelPtr> fetchStats(std::string api, std::string, TimePoint, TimePoint) override {
    apis.push_back(api);
    pending.emplace_back();
    auto answer = pending.back().future();
    co_return co_await answer;
  }
  base::async::Task<std::vector<OrganizationWithStats>> fetchOrganizationsWithStats() override {
    co_return std::vector<OrganizationWithStats>{};
  }
};

StatisticsModelPtr modelWithFalls(std::int64_t falls, Json byRoomset = nullptr) {
  auto m = std::make_shared<StatisticsModel>();
  m->estimatedFallsCount = falls;
  if (!byRoomset.is_null()) m->statisticsByRoomset = std::make_shared<const Json>(std::move(byRoomset));
  return m;
}

TEST_F(StatisticsTest, BrokerAnswerGivesTotalsAndARoomsetFilterAggregates) {
  ASSERT_TRUE(care->orgIsMigrated());
  server.route("POST", "/core/report/statistics", Reply::json(coreAnswer().dump()));
  auto store = makeStore();
  // The deferred first load, 2 s after creation, asks the broker of a migrated organization.
  runUntil([&] { return !store->isStarting(); });
  const auto requests = server.requestsTo("/core/report/statistics");
  ASSERT_EQ(requests.size(), 1u);
  const Json body = Json::parse(requests[0].body);
  // Only org, from and to; from unchanged in UTC, to at 23:59:59.999 Brussels time (UTC+1 in March).
  EXPECT_EQ(body, (Json{{"org", "care"}, {"from", "2025-12-10T12:00:00.000Z"}, {"to", "2026-03-10T22:59:59.999Z"}}));
  EXPECT_EQ(elapsedMs(), 4000);  // 2 s deferral, then 2 s after the broker's answer
  EXPECT_FALSE(store->isLoading());
  // Every roomset is selected: the sums of A and B, and the model's own series.
  EXPECT_EQ(store->totalFalls(), 4);
  EXPECT_EQ(store->totalBedExits(), 2);
  EXPECT_EQ(store->totalLongTermMissing(), 1);
  EXPECT_EQ(store->serverFallCount(), 4);
  EXPECT_EQ(store->statisticsByBackend()["ulvicore"]["B"]["totalCount"], 4);
  ASSERT_EQ(store->roomStatistics().size(), 1u);  // "_hidden" is left out
  EXPECT_EQ(store->filteredFallHourlyDistribution(), (std::vector<std::int64_t>{4}));

  world.filters->toggleRoomset("B");
  ASSERT_EQ(world.filters->selectedRoomsets().values(), std::vector<std::string>{"A"});
  EXPECT_EQ(store->totalFalls(), 1);
  EXPECT_EQ(store->totalBedExits(), 2);
  EXPECT_EQ(store->totalLongTermMissing(), 0);
  // The core server's per-roomset figures carry no chart data: a subset of roomsets has no series.
  EXPECT_FALSE(store->filteredFallHourlyDistribution());
  EXPECT_FALSE(store->filteredFallEventHistory());
  EXPECT_EQ(server.requestsTo("/core/report/statistics").size(), 1u);  // no request for a filter change
}

TEST_F(StatisticsTest, TheSameRequestIsNotSentAgainWithinThreeSeconds) {
  server.route("POST", "/core/report/statistics", Reply::json(coreAnswer().dump()));
  auto store = makeStore();
  runUntil([&] { return server.requests().size() == 1; });
  // While that load waits: skipped as already running.
  auto whileRunning = store->refresh();
  EXPECT_TRUE(whileRunning.isReady());
  runUntil([&] { return !store->isLoading(); });
  ASSERT_EQ(elapsedMs(), 4000);
  // 2 s after the first request's start: skipped as identical.
  run(store->refresh());
  EXPECT_EQ(server.requests().size(), 1u);
  world.scheduler.advance(1000ms);  // 3 s after the start: sent again
  run(store->refresh());
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(StatisticsTest, MigratedOrganizationFallsBackToTheOpenApiAfterThreeBrokerFailures) {
  std::vector<std::int64_t> brokerAt;
  server.route("POST", "/core/report/statistics", [&](const RecordedRequest&) {
    brokerAt.push_back(elapsedMs());
    // A date key that does not parse makes the core conversion fail: retried like a network error.
    Json answer = coreAnswer();
    answer["data"]["graphData"]["eventHistory"] = {{"dates", Json::array()}, {"fall", {{"not a date", 1}}}};
    return Reply::json(answer.dump());
  });
  std::vector<std::int64_t> openAt;
  server.route("GET", "/open/report/statistics", [&](const RecordedRequest& r) {
    openAt.push_back(elapsedMs());
    EXPECT_EQ(r.query.rfind("org=care&since=", 0), 0u) << r.query;
    return Reply::json(openAnswer(9).dump());
  });
  auto store = makeStore();
  runUntil([&] { return !store->isStarting(); });
  // Each answer is held 2 s before its conversion fails; then waits of 1 s and 2 s, none after the third.
  EXPECT_EQ(brokerAt, (std::vector<std::int64_t>{2000, 5000, 9000}));
  EXPECT_EQ(openAt, (std::vector<std::int64_t>{11000}));
  EXPECT_EQ(elapsedMs(), 11300);  // the open API's answer is held 300 ms
  EXPECT_EQ(store->totalFalls(), 9);
  EXPECT_TRUE(store->statisticsByBackend().contains("openapi"));
  EXPECT_FALSE(store->statisticsByBackend().contains("ulvicore"));
  EXPECT_FALSE(store->hasError());
}

TEST_F(StatisticsTest, EveryBackendFailingSetsTheFixedErrorAndKeepsTheFigures) {
  int brokerCalls = 0;
  server.route("POST", "/core/report/statistics", [&](const RecordedRequest&) {
    return ++brokerCalls == 1 ? Reply::json(coreAnswer().dump()) : Reply::json("{}", 500);
  });
  server.route("GET", "/open/report/statistics", Reply::json(R"({"status": 200})"));  // no data
  auto store = makeStore();
  runUntil([&] { return !store->isStarting(); });
  const auto before = store->statistics();

  store->setDateRange(DateRange{world.clock.now() - 24h * 7, world.clock.now()});
  auto load = store->refresh();
  runUntil([&] { return load.isReady(); });
  EXPECT_EQ(server.requestsTo("/core/report/statistics").size(), 4u);
  EXPECT_EQ(server.requestsTo("/open/report/statistics").size(), 3u);
  EXPECT_EQ(store->error(), std::string(StatisticsStore::kFailedError));
  EXPECT_FALSE(store->isLoading());
  EXPECT_EQ(store->statistics(), before);
  EXPECT_EQ(store->totalFalls(), 4);
  EXPECT_TRUE(store->statisticsByBackend().contains("ulvicore"));
}

TEST_F(StatisticsTest, ALateAnswerForAnOlderKeyLeavesTheNewerFigures) {
  auto held = std::make_shared<HeldRepository>();
  auto store = makeStore(held);
  const auto now = world.clock.now();
  store->setDateRange(DateRange{now - 24h * 30, now});
  auto loadA = store->refresh();
  store->setDateRange(DateRange{now - 24h * 7, now});
  auto loadB = store->refresh();
  ASSERT_EQ(held->pending.size(), 2u);
  EXPECT_EQ(held->apis[0], "ulvicore");

  held->pending[1].complete(modelWithFalls(7));
  EXPECT_EQ(store->totalFalls(), 7);
  EXPECT_FALSE(store->isLoading());
  held->pending[0].complete(modelWithFalls(1));  // the slow load for the older key ends last
  EXPECT_TRUE(loadA.isReady() && loadB.isReady());
  EXPECT_EQ(store->totalFalls(), 7);
  EXPECT_FALSE(store->isLoading());
  // The deferred first load asks for the latest key again while it is fresh: nothing new is sent.
  world.scheduler.advance(2000ms);
  EXPECT_EQ(held->pending.size(), 2u);
}

TEST_F(StatisticsTest, FiguresOfAnotherPeriodAreNeverShownAndAlertRepliesDoNotReplaceThePeriodsTotals) {
  auto held = std::make_shared<HeldRepository>();
  auto store = makeStore(held);
  // Before any answer, an alert reply's count (the alert list's window) is all the store holds: not this
  // period's figures, so a view waits.
  store->updateFromServerStats(Json{{"totalCount", 300}, {"fallCount", 116}});
  EXPECT_FALSE(store->hasCurrentFigures());
  EXPECT_TRUE(store->awaitingFigures());
  const auto now = world.clock.now();
  store->setDateRange(DateRange{now - 24h * 7, now});
  auto load = store->refresh();
  ASSERT_EQ(held->pending.size(), 1u);
  EXPECT_TRUE(store->awaitingFigures());
  held->pending[0].complete(modelWithFalls(10));
  ASSERT_TRUE(load.isReady());
  EXPECT_TRUE(store->hasCurrentFigures());
  EXPECT_FALSE(store->awaitingFigures());
  EXPECT_EQ(store->totalFalls(), 10);
  // A later alert reply keeps its counts, but the period's total stays the period's.
  store->updateFromServerStats(Json{{"totalCount", 300}, {"fallCount", 116}});
  EXPECT_EQ(store->serverFallCount(), 116);
  EXPECT_EQ(store->totalFalls(), 10);
  // Another period: the 7 days' figures are stale until its answer, even before its load starts.
  store->setDateRange(DateRange{now - 24h * 30, now});
  EXPECT_FALSE(store->hasCurrentFigures());
  EXPECT_TRUE(store->awaitingFigures());
  // Back to the period held: current again, without a request.
  store->setDateRange(DateRange{now - 24h * 7, now});
  EXPECT_FALSE(store->awaitingFigures());
}

TEST_F(StatisticsTest, DemoFiguresStayThroughRefreshSwitchResetAndTheThirtySecondRestart) {
  demo = true;
  auto store = makeStore();
  auto figures = modelWithFalls(42);
  store->injectDemoData(figures);
  run(store->refresh());
  store->switchContext();
  run(store->deleteAll());
  // 30 s later automatic loading starts again; its refresh is skipped in demo mode.
  runUntil([&] { return elapsedMs() >= 33000; });
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(store->statistics(), figures);
  EXPECT_EQ(store->totalFalls(), 42);
}

TEST_F(StatisticsTest, SeriesFollowTheRoomsetSelectionFromTheFiguresHeld) {
  auto held = std::make_shared<HeldRepository>();
  auto store = makeStore(held);
  auto load = store->refresh();
  const Json byRoomset = Json::parse(R"({
    "A": {"fallCount": 3, "graphData": {"hourlyDistribution": {"fall": [1, null, 2]},
                                        "eventHistory": {"fall": {"2026-03-01": 2, "nope": 5}}}},
    "B": {"fallCount": 5, "graphData": {"hourlyDistribution": {"fall": [4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                                                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4]}}}
  })");
  auto model = std::make_shared<StatisticsModel>(*modelWithFalls(8, byRoomset));
  model->graphData = StatisticsGraphData{std::nullopt, HourlyDistributionData{{}, std::vector<std::int64_t>{8}}};
  held->pending[0].complete(model);
  ASSERT_TRUE(load.isReady());

  // Every roomset with figures selected: the sums, and the model's own series.
  EXPECT_EQ(store->totalFalls(), 8);
  EXPECT_EQ(store->filteredFallHourlyDistribution(), (std::vector<std::int64_t>{8}));

  world.filters->toggleRoomset("B");  // A alone
  EXPECT_EQ(store->totalFalls(), 3);
  std::vector<std::int64_t> hoursOfA(24, 0);
  hoursOfA[0] = 1;
  hoursOfA[2] = 2;
  EXPECT_EQ(store->filteredFallHourlyDistribution(), hoursOfA);
  const auto days = store->filteredFallEventHistory();
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 1u);  // the entry that is not a date is skipped
  EXPECT_EQ(days->begin()->second, 2);
  EXPECT_FALSE(store->filteredBedExitHourlyDistribution());

  world.filters->toggleRoomset("B");
  world.filters->toggleRoomset("A");  // B alone: its 30 hours count as 24
  EXPECT_EQ(store->filteredFallHourlyDistribution(), std::vector<std::int64_t>(24, 4));
  EXPECT_FALSE(store->filteredFallEventHistory());
}

// The open API keys its care units' figures by identifier and gives them chart data only: the filters, which
// name care units by label, still sum them, with the counts of each unit's room rows.
TEST_F(StatisticsTest, FiguresKeyedByRoomsetIdentifierFollowTheSelectionByLabel) {
  auto held = std::make_shared<HeldRepository>();
  auto store = makeStore(held);
  auto load = store->refresh();
  const Json byRoomset = Json::parse(R"({
    "rsA": {"graphData": {"hourlyDistribution": {"fall": [1, 2]}}},
    "rsB": {"graphData": {"hourlyDistribution": {"fall": [5]}}},
    "rsGone": {"fallCount": 7}
  })");
  auto model = std::make_shared<StatisticsModel>(*modelWithFalls(99, byRoomset));
  model->roomAlerts = {{.roomOid = "r1", .roomsetOid = "rsA", .estimatedFallsCount = 2, .totalBEAlerts = 3},
                       {.roomOid = "r3", .roomsetOid = "rsA", .estimatedFallsCount = 1},
                       {.roomOid = "r2", .roomsetOid = "rsB", .estimatedFallsCount = 4, .totalBEAlerts = 1}};
  held->pending[0].complete(model);
  ASSERT_TRUE(load.isReady());

  ASSERT_EQ(held->apis.size(), 1u);
  const Json& figures = store->statisticsByBackend()[held->apis[0]];
  EXPECT_EQ(figures["A"]["fallCount"], 3);
  EXPECT_EQ(figures["B"]["bedExitCount"], 1);
  EXPECT_EQ(figures["rsGone"]["fallCount"], 7);  // no roomset of the organization has that identifier
  EXPECT_FALSE(figures.contains("rsA"));
  EXPECT_EQ(store->totalFalls(), 7);  // A and B selected: their rooms' falls
  EXPECT_EQ(store->totalBedExits(), 4);

  world.filters->toggleRoomset("B");  // A alone: its rows and its chart data
  EXPECT_EQ(store->totalFalls(), 3);
  EXPECT_EQ(store->totalBedExits(), 3);
  std::vector<std::int64_t> hoursOfA(24, 0);
  hoursOfA[0] = 1;
  hoursOfA[1] = 2;
  EXPECT_EQ(store->filteredFallHourlyDistribution(), hoursOfA);
}

TEST_F(StatisticsTest, ServerTotalsOfAlertRepliesSkipDistributionKeysThatDoNotParse) {
  auto store = makeStore(std::make_shared<HeldRepository>());
  store->updateFromServerStats(
      Json{{"totalCount", 5}, {"fallCount", 2}, {"hourlyDistribution", {{"3", 1}, {"24", 7}, {"x", 2}}}});
  EXPECT_EQ(store->serverTotalCount(), 5);
  EXPECT_EQ(store->serverFallCount(), 2);
  EXPECT_FALSE(store->serverBedExitCount());
  EXPECT_EQ(store->serverHourlyDistribution(), (std::map<int, std::int64_t>{{3, 1}}));
  EXPECT_FALSE(store->serverTypeDistribution());
  store->updateFromServerStats(std::nullopt);
  EXPECT_EQ(store->serverTotalCount(), 5);
  EXPECT_THROW(store->updateFromServerStats(Json{{"fallCount", "two"}}), std::exception);
}

TEST_F(StatisticsTest, RegisteredStoreFollowsTheFleetSwitchAndReloadsForTheNewOrganization) {
  std::vector<std::string> orgs;
  server.route("POST", "/core/report/statistics", [&](const RecordedRequest& r) {
    orgs.push_back(Json::parse(r.body)["org"].get<std::string>());
    return Reply::json(coreAnswer().dump());
  });
  world.locator.registerSingleton<AlertFilterStore>(world.filters);
  world.locator.registerSingleton<FetchStatisticsUseCase>(std::make_shared<FetchStatisticsUseCase>(repository));
  // The registration fills in the stores from the locator; the edition and the clocks are the test's.
  StatisticsStoreServices given;
  given.statisticsEnabled = [] { return true; };
  given.scheduler = &world.scheduler;
  given.timeZone = "Europe/Brussels";
  registerStatisticsStore(world.locator, std::move(given));
  auto store = world.locator.get<StatisticsStore>();
  store->observe();
  EXPECT_EQ(world.locator.get<StatisticsStoreSwitchInterface>().get(), store.get());
  EXPECT_EQ(world.locator.get<StatisticsStoreSessionInterface>().get(), store.get());
  runUntil([&] { return !store->isStarting(); });
  ASSERT_EQ(store->totalFalls(), 4);

  auto home = world.org("home");
  world.fleet->setCurrentOrganization(home);
  // Emptied at once, the date option reset; the new organization's figures are asked for.
  EXPECT_EQ(store->statistics()->estimatedFallsCount, 0);
  EXPECT_TRUE(store->statisticsByBackend().empty());
  EXPECT_FALSE(store->serverFallCount());
  EXPECT_EQ(store->selectedDateOption(), std::string("last_3_months"));
  runUntil([&] { return orgs.size() == 2 && !store->isLoading(); });
  EXPECT_EQ(orgs, (std::vector<std::string>{"care", "home"}));
  EXPECT_EQ(store->serverFallCount(), 4);
  // The login's store reset empties the figures but keeps what the next switch empties.
  run(store->deleteAll());
  EXPECT_EQ(store->statistics()->estimatedFallsCount, 0);
  EXPECT_EQ(store->serverFallCount(), 4);
}

TEST_F(StatisticsTest, NothingIsFetchedBeforeTheFirstObserverThenEveryRefreshLoads) {
  std::vector<std::string> orgs;
  server.route("POST", "/core/report/statistics", [&](const RecordedRequest& r) {
    orgs.push_back(Json::parse(r.body)["org"].get<std::string>());
    return Reply::json(coreAnswer().dump());
  });
  auto store = makeStore(nullptr, false);
  // What a kiosk's session does to the store that nobody shows: the login's refresh, an organization switch, a
  // new date range, and time for the deferred and retried loads.
  run(store->refresh());
  world.fleet->setCurrentOrganization(world.org("home"));
  store->switchContext();
  world.filters->setDateRange(DateRange{world.clock.now() - 24h * 7, world.clock.now()});
  world.scheduler.advance(60s);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(store->isStarting());

  const auto observedAt = elapsedMs();
  store->observe();
  store->observe();  // a second screen: nothing more
  runUntil([&] { return !store->isStarting(); });
  EXPECT_EQ(orgs, std::vector<std::string>{"home"});
  EXPECT_EQ(elapsedMs() - observedAt, 4000);  // the deferred first load, then the answer held 2 s
  // Observed: the next switch loads the new organization's figures.
  world.fleet->setCurrentOrganization(care);
  runUntil([&] { return orgs.size() == 2 && !store->isLoading(); });
  EXPECT_EQ(orgs, (std::vector<std::string>{"home", "care"}));
}

TEST(StatisticsRepositoryPeriod, EndsAtTheLastMillisecondOfTheLocalDay) {
  // 31 March 2024 in Brussels (two hours ahead of UTC by its end): late evening, just after midnight (still one
  // hour ahead) and morning give the same end.
  for (const char* to : {"2024-03-31T21:30:00Z", "2024-03-30T23:30:00Z", "2024-03-31T08:00:00Z"}) {
    const auto t = std::chrono::system_clock::time_point(std::chrono::microseconds(wire::parseDateTime(to)->micros));
    const auto end = StatisticsRepositoryImpl::periodEnd(t, "Europe/Brussels");
    EXPECT_EQ(wire::formatDateTime(wire::DateTime{
                  std::chrono::duration_cast<std::chrono::microseconds>(end.time_since_epoch()).count(), true}),
              "2024-03-31T21:59:59.999Z")
        << to;
  }
}

}  // namespace
}  // namespace ulvi::test
