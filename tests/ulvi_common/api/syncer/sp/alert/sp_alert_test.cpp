// The alert syncer's start, retries, authority rule, duplicate guard and organization switch, and its two
// full fetch engines' paging, against a loopback server on virtual time.
#include <gtest/gtest.h>

#include "tests/ulvi_common/api/syncer/sp/alert/alert_syncer_fixture.h"
#include "ulvi_common/api/syncer/sp/alert/sp_alert_support.h"
#include "ulvi_common/api/syncer/sync_manager.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace ulvi::syncer::test {
namespace {

using base::json::Json;
using std::chrono::milliseconds;
using tevra::test::Reply;

std::vector<Json> rows(int count, int firstMinutesAgo = 0) {
  std::vector<Json> out;
  for (int i = 0; i < count; ++i) out.push_back(coreRow(i, firstMinutesAgo + i));
  return out;
}

// A newer alert the store holds that is not this server's or not this organization's.
std::shared_ptr<ObservableAlert> heldAlert(std::string id, std::string organization, std::string instanceUrl) {
  AlertInit init;
  init.apiType = ApiType::openAPI;
  init.id = std::move(id);
  init.date = wire::DateTime{
      std::chrono::duration_cast<std::chrono::microseconds>((kNow + std::chrono::hours(1)).time_since_epoch()).count(),
      true};
  init.organizationLabel = std::move(organization);
  init.instanceUrl = std::move(instanceUrl);
  init.type = AlertType::fall;
  return std::make_shared<ObservableAlert>(std::move(init));
}

// A core server's fleet syncer before its first answer, as the open API engine sees it.
struct UnansweredFleet final : KarvoDataSyncer {
  UnansweredFleet(std::string url, base::async::Scheduler& scheduler)
      : KarvoDataSyncer(ULVIAPI{.url = std::move(url)}, true, false, nullptr,
                        SyncerEnvironment{.scheduler = &scheduler}) {
    holdFirstFleetAnswer();
  }
  SyncerKind kind() const override { return SyncerKind::UlvicoreSPFleet; }
  void answer() { releaseFirstFleetAnswer(); }
};

TEST_F(AlertSyncerTest, ConstructionWithASessionRunsExactlyOneFullSync) {
  makeCurrent(addOrganization("care", true));
  coreRows = rows(2, 10);
  serve();
  alerts->updateAlertsFromSP({heldAlert("x1", "other", brokerUrl), heldAlert("x2", "care", openUrl)});
  auto broker = make(brokerUrl);
  settle(*broker);

  ASSERT_EQ(coreCalls.size(), 1u);
  EXPECT_EQ(coreCalls[0].body["org"], "care");
  // The construction's later start calls met the lock; the retry they asked for was cancelled.
  EXPECT_GE(logged("🔒 Verrou global refusé pour care"), 1u);
  EXPECT_FALSE(broker->retryScheduled());
  EXPECT_TRUE(broker->timersArmed());
  EXPECT_EQ(alerts->alerts().size(), 4u);
  // From this organization's alerts of this server only.
  EXPECT_EQ(storedLastAlertDate("care"), "2026-03-02T08:50:00.000Z");
  scheduler_.advance(milliseconds(60'000));
  EXPECT_EQ(coreCalls.size(), 1u);
}

TEST_F(AlertSyncerTest, RefusedStartsRetryAfterHalfASecondThenEveryTwoSecondsThirtyTimes) {
  makeCurrent(addOrganization("care", true));
  serve();
  ASSERT_TRUE(SyncManager::instance().tryAcquireLock("elsewhere"));
  auto broker = make(brokerUrl);
  const std::string attempt = "🚀 Tentative de redémarrage automatique";
  EXPECT_TRUE(broker->retryScheduled());

  scheduler_.advance(milliseconds(499));
  EXPECT_EQ(logged(attempt), 0u);
  scheduler_.advance(milliseconds(1));
  EXPECT_EQ(logged(attempt), 1u);
  scheduler_.advance(milliseconds(1999));
  EXPECT_EQ(logged(attempt), 1u);
  scheduler_.advance(milliseconds(1));
  EXPECT_EQ(logged(attempt), 2u);
  scheduler_.advance(milliseconds(28 * 2000));  // 58.5 s after the first refusal
  EXPECT_EQ(logged(attempt), 30u);
  EXPECT_EQ(logged("abandon du démarrage"), 1u);
  EXPECT_FALSE(broker->retryScheduled());
  EXPECT_EQ(broker->retryAttempts(), 0);

  scheduler_.advance(milliseconds(60'000));
  EXPECT_EQ(logged(attempt), 30u);
  EXPECT_TRUE(coreCalls.empty());
}

TEST_F(AlertSyncerTest, OneSyncerFetchesPerOrganization) {
  struct Case {
    std::string label;
    bool migrated;
    bool openFetches;
    bool coreFetches;
  };
  const Case cases[] = {
      {"karvo", false, true, false},
      {"karvo", true, true, false},
      {"care", false, true, false},
      {"care", true, false, true},
  };
  openRows = {openRow(1, 5)};
  coreRows = rows(1);
  serve();
  for (const Case& c : cases) {
    auto organization = addOrganization(c.label, c.migrated);
    makeCurrent(organization);
    for (const std::string& url : {openUrl, brokerUrl}) {
      SCOPED_TRACE(c.label + (c.migrated ? " migrated, " : " not migrated, ") + url);
      server.clearRequests();
      REVozodi::clearFetchHistory();
      const auto ends = logged("✅ Full sync completed at") + logged("🚫 Instance ignorée");
      auto syncer = make(url);
      runUntil([&] {
        return logged("✅ Full sync completed at") + logged("🚫 Instance ignorée") > ends && !syncer->isRunning() &&
               !SyncManager::instance().isLocked();
      });
      const bool fetched = !server.requests().empty();
      EXPECT_EQ(fetched, url == openUrl ? c.openFetches : c.coreFetches);
      syncer->dispose();
    }
    fleet->list.clear();
  }
}

TEST_F(AlertSyncerTest, ASecondFullSyncOfOneKeyWithinFifteenSecondsIsSkippedUnlessForced) {
  makeCurrent(addOrganization("care", true));
  coreRows = rows(1);
  serve();
  auto broker = make(brokerUrl);
  settle(*broker);
  ASSERT_EQ(coreCalls.size(), 1u);

  scheduler_.advance(milliseconds(5000));
  auto again = broker->_performFullSync();
  runUntil([&] { return again.isReady(); });
  EXPECT_EQ(coreCalls.size(), 1u);
  EXPECT_EQ(logged("Full sync ignoré (doublon < 15s)"), 1u);

  broker->forceRestartSync();
  settle(*broker, 2);
  EXPECT_EQ(coreCalls.size(), 2u);
}

TEST_F(AlertSyncerTest, AnOrganizationSwitchDuringAFetchAbortsWaitsHalfASecondAndRestarts) {
  auto care = addOrganization("care", true);
  auto home = addOrganization("home", true);
  makeCurrent(care);
  coreRows = rows(400);
  serve();
  auto broker = make(brokerUrl);
  runUntil([&] { return coreCalls.size() == 1 && broker->isRunning(); });

  const auto switchedAt = scheduler_.now();
  makeCurrent(home);
  EXPECT_EQ(logged("🛑 Aborting current sync before organization switch"), 1u);
  EXPECT_TRUE(broker->abortRequested());
  EXPECT_FALSE(broker->isRunning());

  auto homeCall = [&]() -> const CoreCall* {
    for (const auto& call : coreCalls)
      if (call.body["org"] == "home") return &call;
    return nullptr;
  };
  runUntil([&] { return homeCall() != nullptr; });
  EXPECT_GE(homeCall()->at - switchedAt, milliseconds(500));
  // The old fetch stops at its next organization check instead of going on for "care".
  runUntil([&] { return logged("🛑 Organization changed from care to home") > 0; });
  settle(*broker);
}

TEST_F(AlertSyncerTest, A650AlertCoreReportComesInPagesOf300TwoSecondsApart) {
  makeCurrent(addOrganization("care", true));
  coreRows = rows(650);
  serve();
  auto broker = make(brokerUrl);
  settle(*broker);

  ASSERT_EQ(coreCalls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(coreCalls[i].body["page"], i + 1);
    EXPECT_EQ(coreCalls[i].body["perPage"], 300);
    EXPECT_EQ(coreCalls[i].body["since"], "2025-09-03T09:00:00.000Z");
  }
  EXPECT_EQ(coreCalls[1].at - coreCalls[0].at, milliseconds(2000));
  EXPECT_EQ(coreCalls[2].at - coreCalls[1].at, milliseconds(2000));
  EXPECT_EQ(alerts->alerts().size(), 650u);
  EXPECT_EQ(storedLastAlertDate("care"), "2026-03-02T09:00:00.000Z");
}

TEST_F(AlertSyncerTest, AFailedPageEndsTheFullSyncAndKeepsThePreviousSinceDate) {
  struct Case {
    std::string name;
    Reply reply;
    std::size_t attempts;
  };
  const Case cases[] = {
      {"server error", Reply::json(R"({"status":500})", 500), 3},
      {"answer that does not decode", Reply::text("<html>maintenance</html>", 200), 3},
      {"refused token", Reply::json(R"({"status":401})", 401), 1},
  };
  makeCurrent(addOrganization("care", true));
  serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coreRows = rows(2, 30);  // the latest at 08:30
    coreFault = nullptr;
    coreCalls.clear();
    REVozodi::clearFetchHistory();
    alerts->deleteAll();
    auto broker = make(brokerUrl);
    settle(*broker, logged("✅ Full sync completed at") + 1);
    ASSERT_EQ(storedLastAlertDate("care"), "2026-03-02T08:30:00.000Z");

    // Newer alerts on the first page; the second page fails.
    coreRows = rows(400);
    coreFault = [&](const Json& body) -> std::optional<Reply> {
      if (body["page"] == 2) return c.reply;
      return std::nullopt;
    };
    coreCalls.clear();
    scheduler_.advance(milliseconds(16'000));  // past the duplicate guard
    auto sync = broker->_performFullSync();
    runUntil([&] { return sync.isReady(); });

    ASSERT_EQ(coreCalls.size(), 1 + c.attempts);
    EXPECT_EQ(coreCalls[0].body["since"], "2026-03-02T08:30:00.000Z");
    if (c.attempts == 3) {
      EXPECT_EQ(coreCalls[2].at - coreCalls[1].at, milliseconds(10'000));
      EXPECT_EQ(coreCalls[3].at - coreCalls[2].at, milliseconds(20'000));
    }
    // What the first page brought is merged, but the date does not pass over the page that failed.
    EXPECT_EQ(alerts->alerts().size(), 300u);
    EXPECT_EQ(storedLastAlertDate("care"), "2026-03-02T08:30:00.000Z");
    EXPECT_FALSE(broker->isRunning());
    EXPECT_FALSE(SyncManager::instance().isLocked());
    broker->dispose();
  }
}

TEST_F(AlertSyncerTest, TheCoreFullFetchAsksInUtcWhateverZoneItsStoredDateHas) {
  makeCurrent(addOrganization("care", true));
  coreRows = rows(2, 10);
  serve();
  auto broker = make(brokerUrl);
  settle(*broker);
  // A since-date stored without a zone (a local time) goes out as the same instant in UTC, as "to" does.
  const std::string local = "2026-03-02T08:30:00.000";
  auto stored = prefs->setString(sp::AlertCacheManager::lastAlertDateKey("care"), local);
  runUntil([&] { return stored.isReady(); });
  coreCalls.clear();
  scheduler_.advance(milliseconds(16'000));  // past the duplicate guard
  auto sync = broker->_performFullSync();
  runUntil([&] { return sync.isReady(); });

  ASSERT_GE(coreCalls.size(), 1u);
  const auto since = coreCalls[0].body["since"].get<std::string>();
  const auto to = coreCalls[0].body["to"].get<std::string>();
  ASSERT_TRUE(since.ends_with("Z")) << since;
  ASSERT_TRUE(to.ends_with("Z")) << to;
  const auto sent = wire::parseDateTime(since);
  const auto held = wire::parseDateTime(local);
  ASSERT_TRUE(sent && held);
  EXPECT_EQ(ulvi::instantOf(*sent), ulvi::instantOf(*held));
  broker->dispose();
}

TEST_F(AlertSyncerTest, AnOpenApiServerErrorEndsPagingAndKeepsThePreviousSinceDate) {
  makeCurrent(addOrganization("care", false));
  openRows = {openRow(1, 30)};
  serve();
  auto open = make(openUrl);
  settle(*open);
  ASSERT_EQ(storedLastAlertDate("care"), "2026-03-02T08:30:00.000Z");

  openRows.clear();
  for (int i = 0; i < 300; ++i) openRows.push_back(openRow(i, i % 29));
  openFault = [](std::int64_t page) -> std::optional<Reply> {
    if (page == 2) return Reply::json(R"({"status":500,"message":"down"})", 500);
    return std::nullopt;
  };
  server.clearRequests();
  scheduler_.advance(milliseconds(16'000));
  auto sync = open->_performFullSync();
  runUntil([&] { return sync.isReady(); });

  std::size_t secondPages = 0;
  for (const auto& query : openQueries()) secondPages += query.find("perPage=200&page=2&") == 0;
  EXPECT_EQ(secondPages, 1u);  // not retried
  EXPECT_EQ(alerts->alerts().size(), 200u);
  EXPECT_EQ(storedLastAlertDate("care"), "2026-03-02T08:30:00.000Z");
}

TEST_F(AlertSyncerTest, TheOpenApiFullFetchAsksInUtcWithMilliseconds) {
  makeCurrent(addOrganization("care", false));
  openRows = {openRow(1, 5), openRow(2, 15)};
  serve();
  auto open = make(openUrl);
  settle(*open);

  const auto queries = openQueries();
  ASSERT_EQ(queries.size(), 2u);
  // The recent events of the last 24 hours first, then the full fetch from 180 days back to a day ahead.
  EXPECT_EQ(queries[0],
            "perPage=100&page=1&org=care&since=2026-03-01T09%3A00%3A00.000Z&to=2026-03-02T09%3A00%3A00.000Z");
  EXPECT_EQ(queries[1],
            "perPage=200&page=1&org=care&since=2025-09-03T09%3A00%3A00.000Z&to=2026-03-03T09%3A00%3A00.000Z");
  EXPECT_EQ(alerts->alerts().size(), 2u);
  EXPECT_EQ(storedLastAlertDate("care"), "2026-03-02T08:55:00.000Z");
  ASSERT_FALSE(statistics.empty());
  EXPECT_EQ(statistics.back()["totalCount"], 2);
}

// An organization whose details, once they come, say the core server serves it: the open API's fetch that had
// started stops at its next page, and neither its timers nor a later start ask the open API again.
TEST_F(AlertSyncerTest, TheOpenApiStopsAskingForAnOrganizationTheCoreServerServes) {
  auto care = addOrganization("care", false);
  makeCurrent(care);
  for (int i = 0; i < 1000; ++i) openRows.push_back(openRow(i, i % 29 + 1));
  serve();
  auto open = make(openUrl);
  auto fullPages = [&] {
    std::size_t n = 0;
    for (const auto& query : openQueries()) n += query.starts_with("perPage=200&");
    return n;
  };
  runUntil([&] { return fullPages() >= 2; });
  care->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
  const auto asked = openQueries().size();
  settle(*open);
  EXPECT_LE(openQueries().size(), asked + 1);  // the page under way at most
  EXPECT_LT(fullPages(), 5u);

  const auto before = openQueries().size();
  scheduler_.advance(std::chrono::seconds(3'700));
  runUntil([&] { return true; });
  EXPECT_EQ(openQueries().size(), before);
}

// The core servers' fleet answers after the open API engine's start: nothing is asked of the open API until it
// has; then nothing for an organization it says the core server serves, the first page at once for one the
// open API serves, and, should the core servers stay silent, the sync starts after the bound.
TEST_F(AlertSyncerTest, TheOpenApiAsksNothingBeforeTheCoreServersFleetHasAnswered) {
  auto care = addOrganization("care", false);
  makeCurrent(care);
  openRows.push_back(openRow(0, 1));
  serve();
  auto coreFleet = std::make_shared<UnansweredFleet>(brokerUrl, scheduler_);
  auto open = make(openUrl);
  scheduler_.advance(std::chrono::seconds(5));
  EXPECT_TRUE(openQueries().empty());
  care->SourceDTO_ErpData().set(brokerUrl, ulvicore::Organization{.readyToMigrate = true});
  coreFleet->answer();
  scheduler_.advance(std::chrono::seconds(3'700));
  runUntil([&] { return true; });
  EXPECT_TRUE(openQueries().empty());
}

TEST_F(AlertSyncerTest, TheOpenApiStartsOnceTheCoreServersFleetHasAnsweredOrAfterTheBound) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "silent");
    auto care = addOrganization(answered ? "care" : "calm", false);
    makeCurrent(care);
    openRows = {openRow(0, 1)};
    serve();
    auto coreFleet = std::make_shared<UnansweredFleet>(brokerUrl, scheduler_);
    const auto asked = openQueries().size();
    auto open = make(openUrl);
    scheduler_.advance(std::chrono::seconds(5));
    EXPECT_EQ(openQueries().size(), asked);
    if (answered) coreFleet->answer();
    const auto from = scheduler_.now();
    runUntil([&] { return openQueries().size() > asked; });
    // Answered: the next look, then the start's own pause for an organization new to it.
    EXPECT_LE(scheduler_.now() - from,
              answered ? REVozodi::kServingWaitStep + REVozodi::kClearPause
                       : std::chrono::milliseconds(REVozodi::kServingWaitBound) + REVozodi::kClearPause);
    open->dispose();
    coreFleet->dispose();
    settle(*open, answered ? 1 : 2);
  }
}

}  // namespace
}  // namespace ulvi::syncer::test
