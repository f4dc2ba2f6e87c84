// The alert store's hot paths on a large organization: 10,000 held alerts and a batch of 1,000 (half of them
// the other server generation's record of a held event, half new), one organization of 40 roomsets and 1,000
// rooms. Reported apart: the merge, the filtered view read after a filter change, and the day buckets. All
// run on the UI loop at every alert poll.
// And a full fetch at a large customer's scale, as the syncer's engines do it on the loop: 20,000 and 100,000
// alerts arriving in pages of 300 (a tenth of them a second record of an alert already read), each page merged
// into the fetch's list (BM_FetchPages; BM_FetchPagesScan is the former scan of the whole list per alert, at
// sizes it can finish), then the list grouped (BM_FetchGrouping, in one go and a slice a turn). The counter page_ms
// is one page's merge: the loop's budget for it is a frame, 16 ms; index_let_go_ms the longest the fetch's index
// took to let go. BM_StoreTakesTheFetch is the fetch's end, its list handed to the store in one action;
// BM_BytesPerAlert the heap an alert held costs. BM_ListingAtScale is the whole listing in virtual time, pages at
// the 2 s pacing and the store's take over loop turns (BENCH_TURNS=1 prints each turn over 0.5 ms).
// BM_MergeAdversarial and BM_FetchIndexAdversarial merge pages of keys a server chose to collide;
// BM_TakeUnderWrites takes a fetch while the list changes at every turn.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tests/support/colliding_ids.h"
#include "ulvi_common/api/syncer/sp/alert_fingerprint.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/flat_positions.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

struct AlertStoreTestPeer {
  static void recomputeTimeBuckets(AlertStore& s, const AlertStore::Alerts& list) { s._recomputeTimeBuckets(list); }
};

}  // namespace ulvi

namespace {

using namespace ulvi;
using namespace std::chrono;

const std::string kLogistic = "https://logistic.test";
constexpr int kHeld = 10'000;
constexpr int kBatch = 1'000;
constexpr int kRooms = 1'000;
constexpr int kRoomsets = 40;

struct Session : FleetSessionInterface, UserStoreInterface {
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
  std::shared_ptr<User> user() const override {
    for (const auto& [k, v] : users) return v;
    return nullptr;
  }
  std::optional<std::string> userOrgLabel() const override { return "care"; }
  bool isKioskable() const override { return false; }
  bool isKarvoAdmin() const override { return true; }
};

struct NoStorage : KeyValueSecretStore {
  base::async::Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  base::async::Task<void> write(std::string, std::string) override { co_return; }
};

// The organization, the three stores and the alerts, alive for one benchmark.
struct World {
  explicit World(int rooms = kRooms) {
    previousLogger = Logger::setInstance(&quiet);
    SourceKeys::setOverride(
        SourceKeys{.openapi = "https://open.test", .broker = "https://broker.test", .logistic = kLogistic});
    session->users.set(kLogistic, std::make_shared<User>(User::fromJson(base::json::Json{
                                      {"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}, {"username", "u"}})));
    locator.registerSingleton<UserStoreInterface>(session);
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());
    FleetStoreServices services;
    services.session = session;
    services.secureStorage = std::make_shared<NoStorage>();
    services.isLinuxKiosk = [] { return false; };
    services.scheduler = &scheduler;
    services.locator = &locator;
    fleet = std::make_shared<FleetStore>(std::move(services));
    locator.registerSingleton<FleetStoreInterface>(fleet);

    auto care = std::make_shared<ObservableOrganization>();
    care->setOrganizationLabel("care");
    care->setOid("care");
    care->SourceDTO_Organization().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    std::vector<std::shared_ptr<ObservableRoomset>> roomsets;
    for (int s = 0; s < kRoomsets; ++s) {
      const std::string oid = "rs" + std::to_string(s);
      auto rs = std::make_shared<ObservableRoomset>(fleet);
      rs->setOid(oid);
      rs->setOrganizationLabel("care");
      rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "Unit " + std::to_string(s), .oid = oid});
      care->dtoRoomsets().push_back(rs);
      care->SourceDTO_RoomsetRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
      roomsets.push_back(rs);
    }
    for (int r = 0; r < rooms; ++r) {
      const std::string oid = "room" + std::to_string(r);
      auto room = std::make_shared<ObservableRoom>(fleet);
      room->setOid(oid);
      room->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.dashboardPosition = r, .label = oid, .oid = oid});
      care->allRooms().push_back(room);
      care->SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
      roomsets[r % kRoomsets]->SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
    }
    fleet->setOrganizationList({care});
    fleet->setCurrentOrganization(care);
    scheduler.runUntilIdle();

    filters = std::make_shared<AlertFilterStore>(fleet);
    filters->resetDefaultFilters();
    AlertStoreServices a;
    a.filters = filters;
    a.fleet = fleet;
    a.locator = &locator;
    a.scheduler = &scheduler;
    a.timeZone = "Europe/Brussels";
    alerts = std::make_shared<AlertStore>(std::move(a));

    // One alert every 10 minutes back from now, over about 70 days: every bucket gets some.
    const auto now = clock.now();
    for (int i = 0; i < kHeld; ++i)
      held.push_back(make(ApiType::openAPI, "o" + std::to_string(i), now - minutes(10 * i), i));
    for (int i = 0; i < kBatch; ++i) {
      if (i % 2 == 0)  // the core server's record of a held event
        batch.push_back(make(ApiType::ulvicore, "c" + std::to_string(i), now - minutes(10 * i), i));
      else  // a new alert between two held ones
        batch.push_back(make(ApiType::ulvicore, "n" + std::to_string(i), now - minutes(10 * i) - minutes(5), i));
    }
  }
  ~World() {
    alerts.reset();
    filters.reset();
    fleet->clearStore();
    fleet.reset();
    SourceKeys::setOverride(std::nullopt);
    Logger::setInstance(previousLogger);
  }

  static std::shared_ptr<ObservableAlert> make(ApiType api, std::string id, system_clock::time_point at, int i) {
    const int room = i % kRooms;
    return std::make_shared<ObservableAlert>(AlertInit{
        .apiType = api,
        .date = wire::DateTime{duration_cast<microseconds>(at.time_since_epoch()).count(), true},
        .id = std::move(id),
        .organizationLabel = "care",
        .room = "room" + std::to_string(room),
        .roomset = "Unit " + std::to_string(room % kRoomsets),
        .roomsetOid = "rs" + std::to_string(room % kRoomsets),
        .type = i % 3 == 0 ? AlertType::bedExit : AlertType::fall,
    });
  }

  // The held list as the syncer first fills it.
  void fill() {
    alerts->deleteAll();
    scheduler.runUntilIdle();  // the cleared alerts let go
    alerts->updateAlertsFromSP(held);
  }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler{scheduler};
  base::sys::FakeClock clock{sys_days{year{2026} / March / 30} + hours(9)};
  base::sys::ScopedClock scopedClock{clock};
  Logger quiet{scheduler};
  Logger* previousLogger = nullptr;
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator{locator};
  std::shared_ptr<Session> session = std::make_shared<Session>();
  std::shared_ptr<FleetStore> fleet;
  std::shared_ptr<AlertFilterStore> filters;
  std::shared_ptr<AlertStore> alerts;
  AlertStore::Alerts held, batch;
};

void BM_Merge(benchmark::State& state) {
  World w;
  // Nothing selected: the views the merge re-derives stay empty, so this times the merge itself.
  w.filters->selectNoRooms();
  for (auto _ : state) {
    state.PauseTiming();
    w.fill();
    state.ResumeTiming();
    w.alerts->updateAlertsFromSP(w.batch);
  }
  if (w.alerts->alerts().peek().size() != static_cast<std::size_t>(kHeld + kBatch / 2))
    state.SkipWithError("the merge did not keep 10,500 alerts");
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

// Keys a server chooses: 32,000 alerts merged into an empty store and then a second copy of the same page (a
// recent sync brings most of a page again), with plain ids (0), ids that share one std::hash value (1: a
// fixed-seed hash a server can invert), rows without a readable date (2: once all filed under the epoch's
// event), and one server's rows of one room, type and millisecond (3). Each beside the plain case (target ≤ 2×);
// counter probes_per_alert: the flat tables' slots looked at.
constexpr std::size_t kAdversarialRows = 32'000;

AlertStore::Alerts adversarialPage(int kind, const std::vector<std::string>& crafted) {
  AlertStore::Alerts page;
  page.reserve(kAdversarialRows);
  const std::int64_t now = 1'774'861'200'000'000;  // 2026-03-30T09:00:00Z
  for (std::size_t i = 0; i < kAdversarialRows; ++i) {
    const bool undated = kind == 2;
    const std::int64_t micros = undated ? 0 : kind == 3 ? now : now - static_cast<std::int64_t>(i) * 30'000'000;
    page.push_back(std::make_shared<ObservableAlert>(AlertInit{
        .apiType = ApiType::ulvicore,
        .date = wire::DateTime{micros, !undated},
        .id = kind == 1 ? crafted[i] : "a" + std::to_string(i),
        .organizationLabel = "care",
        .room = "room" + std::to_string(kind == 3 ? 0 : i % 2000),
        .roomset = "Unit 0",
        .type = AlertType::fall,
        .undated = undated,
    }));
  }
  return page;
}

const std::vector<std::string>& craftedIds() {
  static const auto ids = test::idsCollidingUnderStdHash(kAdversarialRows);
  return ids;
}

void BM_MergeAdversarial(benchmark::State& state) {
  World w;
  w.filters->selectNoRooms();
  const int kind = static_cast<int>(state.range(0));
  const auto first = adversarialPage(kind, craftedIds());
  const auto again = adversarialPage(kind, craftedIds());
  std::uint64_t probes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.alerts->deleteAll();
    w.scheduler.runUntilIdle();
    const auto before = FlatPositions::probes();
    state.ResumeTiming();
    w.alerts->updateAlertsFromSP(first);
    w.alerts->updateAlertsFromSP(again);
    probes = FlatPositions::probes() - before;
  }
  if (w.alerts->alerts().peek().size() != kAdversarialRows) state.SkipWithError("not every id was kept once");
  state.counters["probes_per_alert"] = static_cast<double>(probes) / (2.0 * kAdversarialRows);
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kAdversarialRows));
}
BENCHMARK(BM_MergeAdversarial)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same pages merged into a fetch's list (the fetch index), as the engines do page after page.
void BM_FetchIndexAdversarial(benchmark::State& state) {
  Logger quiet;
  Logger* previous = Logger::setInstance(&quiet);
  const int kind = static_cast<int>(state.range(0));
  const auto first = adversarialPage(kind, craftedIds());
  const auto again = adversarialPage(kind, craftedIds());
  std::size_t kept = 0;
  std::uint64_t probes = 0;
  for (auto _ : state) {
    AlertList list;
    sp::FetchedAlertIndex index(list);
    const auto before = FlatPositions::probes();
    for (const auto* page : {&first, &again})
      for (const auto& a : *page) index.merge(a, sp::kUlvicoreSource, sp::kUlvicoreSource, sp::kTagUlvicoreFull);
    probes = FlatPositions::probes() - before;
    kept = list.size();
  }
  Logger::setInstance(previous);
  if (kept != kAdversarialRows) state.SkipWithError("not every id was kept once");
  state.counters["probes_per_alert"] = static_cast<double>(probes) / (2.0 * kAdversarialRows);
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kAdversarialRows));
}
BENCHMARK(BM_FetchIndexAdversarial)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FilteredAlerts(benchmark::State& state) {
  World w;
  w.fill();
  w.alerts->updateAlertsFromSP(w.batch);
  bool on = false;
  std::size_t shown = 0;
  for (auto _ : state) {
    {
      base::rx::Batch b;
      // A change the view depends on (a room that no alert has), then its read.
      w.filters->toggleRoom("no-such-room");
      on = !on;
      shown = w.alerts->filteredAlerts().size();
      state.PauseTiming();
    }  // the bucket reaction runs here, untimed
    state.ResumeTiming();
  }
  if (shown != static_cast<std::size_t>(kHeld + kBatch / 2)) state.SkipWithError("not every alert passes the filter");
  state.SetItemsProcessed(state.iterations() * (kHeld + kBatch / 2));
}
BENCHMARK(BM_FilteredAlerts)->Unit(benchmark::kMillisecond);

void BM_DayBuckets(benchmark::State& state) {
  World w;
  w.fill();
  w.alerts->updateAlertsFromSP(w.batch);
  const auto filtered = w.alerts->filteredAlerts();
  for (auto _ : state) AlertStoreTestPeer::recomputeTimeBuckets(*w.alerts, filtered);
  if (w.alerts->olderEvents().empty() || w.alerts->todayEvents().empty()) state.SkipWithError("empty buckets");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(filtered.size()));
}
BENCHMARK(BM_DayBuckets)->Unit(benchmark::kMillisecond);

// The fetch's end: its whole list handed to the store in one action, with the filtered view and the day buckets
// it re-derives (every alert passes the filters), as one turn of the loop.
void BM_StoreTakesTheFetch(benchmark::State& state) {
  World w;
  AlertStore::Alerts fetched;
  const auto now = w.clock.now();
  for (int i = 0; i < state.range(0); ++i)
    fetched.push_back(World::make(ApiType::ulvicore, "f" + std::to_string(i), now - seconds(30 * i), i));
  std::size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.alerts->deleteAll();
    w.scheduler.runUntilIdle();
    state.ResumeTiming();
    w.alerts->updateAlertsFromSP(fetched);
    shown = w.alerts->filteredAlerts().size();
  }
  if (shown != fetched.size()) state.SkipWithError("not every alert passes the filter");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreTakesTheFetch)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The heap an alert costs while the store holds it (its record, the store's list, the filtered view and the day
// buckets), from the allocator's count of bytes in use; the counter bytes_per_alert, target 1,024; and what is
// still in use once the store is cleared (left_after_clear_per_alert, target 0).
// Heap in use: small blocks and the large ones the allocator maps apart.
double heapInUse() {
  const auto m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

void BM_BytesPerAlert(benchmark::State& state) {
  World w;
  const auto now = w.clock.now();
  double perAlert = 0;
  double left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.alerts->deleteAll();
    w.scheduler.runUntilIdle();
    const double before = heapInUse();
    state.ResumeTiming();
    AlertStore::Alerts fetched;
    fetched.reserve(static_cast<std::size_t>(state.range(0)));
    for (int i = 0; i < state.range(0); ++i)
      fetched.push_back(World::make(ApiType::ulvicore, "f" + std::to_string(i), now - seconds(30 * i), i));
    w.alerts->updateAlertsFromSP(fetched);
    AlertStore::Alerts().swap(fetched);  // the store holds them now
    benchmark::DoNotOptimize(w.alerts->filteredAlerts().size());
    state.PauseTiming();
    perAlert = (heapInUse() - before) / static_cast<double>(state.range(0));
    // What the store keeps once the session's alerts are cleared, as at a logout, and let go.
    w.alerts->deleteAll();
    w.scheduler.runUntilIdle();
    left = (heapInUse() - before) / static_cast<double>(state.range(0));
    state.ResumeTiming();
  }
  state.counters["bytes_per_alert"] = perAlert;
  state.counters["left_after_clear_per_alert"] = left;
}
BENCHMARK(BM_BytesPerAlert)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kFetchPage = 300;

// `count` alerts of a full fetch, newest first, one every 30 s over 2,000 rooms; every tenth row after the first
// page is the other server generation's record (another id, the same type, room and second) of an alert a page
// before.
std::vector<std::shared_ptr<ObservableAlert>> fetchRows(int count) {
  std::vector<std::shared_ptr<ObservableAlert>> rows;
  rows.reserve(static_cast<std::size_t>(count));
  const std::int64_t now = 1'774'861'200'000'000;  // 2026-03-30T09:00:00Z
  for (int i = 0; i < count; ++i) {
    const int of = i % 10 == 9 && i > kFetchPage ? i - kFetchPage - 1 : i;  // of a row that is no copy
    rows.push_back(std::make_shared<ObservableAlert>(AlertInit{
        .apiType = of == i ? ApiType::ulvicore : ApiType::openAPI,
        .date = wire::DateTime{now - static_cast<std::int64_t>(of) * 30'000'000, true},
        .id = "a" + std::to_string(i),
        .organizationLabel = "care",
        .room = "room" + std::to_string(of % 2000),
        .roomset = "Unit " + std::to_string(of % 2000 % kRoomsets),
        .type = of % 3 == 0 ? AlertType::bedExit : AlertType::fall,
    }));
  }
  return rows;
}

template <typename Merge>
void fetchPages(benchmark::State& state, Merge merge) {
  Logger quiet;
  Logger* previous = Logger::setInstance(&quiet);
  const int count = static_cast<int>(state.range(0));
  const auto rows = fetchRows(count);
  std::size_t kept = 0;
  double longestPage = 0;
  double pagesMs = 0;
  std::int64_t pages = 0;
  double letGo = 0;
  for (auto _ : state) {
    AlertList list;
    auto index = std::make_unique<sp::FetchedAlertIndex>(list);
    index->reserve(static_cast<std::size_t>(count));  // the first page's total, as the engines do
    for (int p = 0; p < count; p += kFetchPage) {
      const auto t = steady_clock::now();
      for (int i = p; i < std::min(count, p + kFetchPage); ++i) merge(list, *index, rows[static_cast<std::size_t>(i)]);
      const double ms = duration<double, std::milli>(steady_clock::now() - t).count();
      longestPage = std::max(longestPage, ms);
      pagesMs += ms;
      ++pages;
    }
    const auto t = steady_clock::now();
    index.reset();  // as the engines let it go at the fetch's end
    letGo = std::max(letGo, duration<double, std::milli>(steady_clock::now() - t).count());
    kept = list.size();
  }
  Logger::setInstance(previous);
  if (kept != static_cast<std::size_t>(count - (count - kFetchPage) / 10))
    state.SkipWithError("the merge did not drop the second records");
  state.counters["page_ms"] = pages > 0 ? pagesMs / static_cast<double>(pages) : 0;
  state.counters["longest_page_ms"] = longestPage;
  state.counters["index_let_go_ms"] = letGo;
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_FetchPages(benchmark::State& state) {
  fetchPages(state, [](AlertList&, sp::FetchedAlertIndex& index, const std::shared_ptr<ObservableAlert>& a) {
    index.merge(a, sp::kUlvicoreSource, sp::kUlvicoreSource, sp::kTagUlvicoreFull);
  });
}
BENCHMARK(BM_FetchPages)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FetchPagesScan(benchmark::State& state) {
  fetchPages(state, [](AlertList& list, sp::FetchedAlertIndex&, const std::shared_ptr<ObservableAlert>& a) {
    sp::mergeFetchedAlert(list, a, sp::kUlvicoreSource, sp::kUlvicoreSource, sp::kTagUlvicoreFull);
  });
}
BENCHMARK(BM_FetchPagesScan)->Arg(2'000)->Arg(5'000)->Unit(benchmark::kMillisecond);

// The grouping in one go; and, as the core engine works it, a slice a loop turn (counters steps, longest_step_ms).
// The second argument 1 puts every three rows in a row under one fall id (a third of the alerts become parents).
void BM_FetchGrouping(benchmark::State& state) {
  const auto rows = fetchRows(static_cast<int>(state.range(0)));
  if (state.range(1) == 1)
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->setFallId("fall-" + std::to_string(i / 3));
  for (auto _ : state) benchmark::DoNotOptimize(sp::groupAlertsByKey(rows));
  sp::AlertGrouping grouping(rows);
  double longest = 0;
  int steps = 0;
  for (bool more = true; more; ++steps) {
    const auto t = steady_clock::now();
    more = grouping.step(sp::AlertGrouping::kSlice);
    longest = std::max(longest, duration<double, std::milli>(steady_clock::now() - t).count());
  }
  benchmark::DoNotOptimize(grouping.take());
  state.counters["steps"] = steps;
  state.counters["longest_step_ms"] = longest;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FetchGrouping)->Args({100'000, 0})->Args({100'000, 1})->Unit(benchmark::kMillisecond);

// Times every callback the loop runs: the longest is the longest loop turn.
struct TimedScheduler final : base::async::Scheduler {
  explicit TimedScheduler(base::async::Scheduler& s) : inner(s) {}
  base::async::Callback timed(base::async::Callback fn) {
    return [this, fn = std::move(fn)] { turn(fn); };
  }
  void turn(const std::function<void()>& fn) {
    const auto t = steady_clock::now();
    fn();
    const double ms = duration<double, std::milli>(steady_clock::now() - t).count();
    longestMs = std::max(longestMs, ms);
    workMs += ms;
    if (std::getenv("BENCH_TURNS") && ms > 0.5) std::fprintf(stderr, "turn %.1f ms\n", ms);
  }
  base::async::TimerHandle post(base::async::Callback fn) override { return inner.post(timed(std::move(fn))); }
  base::async::TimerHandle after(base::async::Millis d, base::async::Callback fn) override {
    return inner.after(d, timed(std::move(fn)));
  }
  base::async::TimerHandle every(base::async::Millis d, base::async::Callback fn) override {
    return inner.every(d, timed(std::move(fn)));
  }
  base::async::TimePoint now() const override { return inner.now(); }
  void postFromAnyThread(base::async::Callback fn) override { inner.postFromAnyThread(timed(std::move(fn))); }
  base::async::Scheduler& inner;
  double longestMs = 0;
  double workMs = 0;
};

// The whole listing at a large customer's scale, in virtual time: 2,000 rooms, a full fetch of 100,000 rows in
// pages of 300 with the 2 s pause between pages, each page merged into the fetch's list in its own loop turn,
// then the list grouped and handed to the store (takeFetchedAlerts), with the filtered view, the day buckets and
// the filter synchronisation it sets off. Counters: longest_turn_ms (target ≤ 16; a frame gap over 100 ms is a
// turn over 100 ms), apart: a page's merge, the fetch's end (its index let go, the grouping a slice a turn, the
// list handed to the store), and the store's turns after it (the take's slices, its write, the filter synchronisation);
// listed_s the time until every alert is in the store's filtered view (the pacing's waits plus the loop's work)
// beside floor_s (the waits alone; target ≤ floor × 1.1), bytes_per_alert (target ≤ 1,024),
// left_after_logout_per_alert (target 0) and the logout's longest turn.
void BM_ListingAtScale(benchmark::State& state) {
  World w(2'000);
  const int count = static_cast<int>(state.range(0));
  TimedScheduler loop(w.scheduler);
  AlertStoreServices services;
  services.filters = w.filters;
  services.fleet = w.fleet;
  services.locator = &w.locator;
  services.scheduler = &loop;
  services.timeZone = "Europe/Brussels";
  double longest = 0, listedS = 0, floorS = 0, perAlert = 0, left = 0, pageLongest = 0, fetchEnd = 0, takeLongest = 0,
         logoutLongest = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    const double before = heapInUse();
    auto rows = fetchRows(count);
    auto store = std::make_shared<AlertStore>(services);
    store->filteredAlerts();  // the screen reads the view
    base::rx::Disposer screen = base::rx::reaction([&] { return store->filteredAlerts().size(); }, [](std::size_t) {});
    loop.longestMs = loop.workMs = 0;
    const auto start = w.scheduler.elapsedMs();
    AlertList list;
    auto index = std::make_unique<sp::FetchedAlertIndex>(list);
    index->reserve(static_cast<std::size_t>(count));
    for (int p = 0; p < count; p += kFetchPage) {
      if (p > 0) w.scheduler.advance(std::chrono::milliseconds(2000));
      loop.turn([&] {
        for (int i = p; i < std::min(count, p + kFetchPage); ++i)
          index->merge(rows[static_cast<std::size_t>(i)], sp::kUlvicoreSource, sp::kUlvicoreSource,
                       sp::kTagUlvicoreFull);
      });
    }
    pageLongest = loop.longestMs;
    loop.longestMs = 0;
    // The fetch's end as the core engine does it, in the turn of its last answer and after: the index let go, the
    // list grouped a slice a turn, then handed to the store.
    std::optional<sp::AlertGrouping> grouping;
    bool more = true;
    loop.turn([&] {
      index.reset();
      grouping.emplace(std::move(list));
      more = grouping->step(sp::AlertGrouping::kSlice);
    });
    while (more) loop.turn([&] { more = grouping->step(sp::AlertGrouping::kSlice); });
    base::async::Task<bool> taking;
    loop.turn([&] {
      list = grouping->take();
      grouping.reset();
      taking = store->takeFetchedAlerts(std::move(list));
    });
    fetchEnd = loop.longestMs;
    loop.longestMs = 0;
    w.scheduler.runUntilIdle();
    if (!taking.isReady() || !taking.get()) state.SkipWithError("the store did not take the fetch");
    taking = {};
    AlertList().swap(rows);  // the records the store did not keep
    listed = base::rx::untracked([&] { return store->filteredAlerts().size(); });
    listedS = (static_cast<double>(w.scheduler.elapsedMs() - start) + loop.workMs) / 1000.0;
    floorS = static_cast<double>((count + kFetchPage - 1) / kFetchPage - 1) * 2.0;
    w.scheduler.advance(AlertStore::kFilterSyncDelay);  // the filter synchronisation after the merge
    takeLongest = loop.longestMs;
    longest = std::max({pageLongest, fetchEnd, takeLongest});
    state.PauseTiming();
    AlertList().swap(list);
    perAlert = (heapInUse() - before) / static_cast<double>(std::max<std::size_t>(listed, 1));
    // The inactivity logout: the session's alerts cleared, the screen gone.
    loop.longestMs = 0;
    loop.turn([&] {
      screen = {};
      store->clearAlerts();
    });
    w.scheduler.advance(AlertStore::kFilterSyncDelay);
    loop.turn([&] { store.reset(); });
    w.scheduler.runUntilIdle();
    logoutLongest = loop.longestMs;
    left = (heapInUse() - before) / static_cast<double>(std::max<std::size_t>(listed, 1));
    state.ResumeTiming();
  }
  if (listed != static_cast<std::size_t>(count - (count - kFetchPage) / 10))
    state.SkipWithError("not every alert was listed");
  state.counters["alerts_listed"] = static_cast<double>(listed);
  state.counters["longest_turn_ms"] = longest;
  state.counters["longest_page_turn_ms"] = pageLongest;
  state.counters["fetch_end_turn_ms"] = fetchEnd;
  state.counters["longest_store_turn_ms"] = takeLongest;
  state.counters["listed_s"] = listedS;
  state.counters["floor_s"] = floorS;
  state.counters["bytes_per_alert"] = perAlert;
  state.counters["left_after_logout_per_alert"] = left;
  state.counters["longest_logout_turn_ms"] = logoutLongest;
}
BENCHMARK(BM_ListingAtScale)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A full fetch of 100,000 alerts taken while the store holds the same 100,000 (its previous fetch) and a recent
// sync writes a new alert and the stream a status in place between every two of the take's turns. Counters: the
// take's turns until it lands (turns), the longest loop turn (longest_turn_ms, target ≤ 16), the writes merged.
void BM_TakeUnderWrites(benchmark::State& state) {
  World w(2'000);
  TimedScheduler loop(w.scheduler);
  AlertStoreServices services;
  services.filters = w.filters;
  services.fleet = w.fleet;
  services.locator = &w.locator;
  services.scheduler = &loop;
  services.timeZone = "Europe/Brussels";
  const int count = static_cast<int>(state.range(0));
  double longest = 0;
  int turns = 0;
  for (auto _ : state) {
    auto store = std::make_shared<AlertStore>(services);
    base::rx::Disposer screen = base::rx::reaction([&] { return store->filteredAlerts().size(); }, [](std::size_t) {});
    AlertList held = fetchRows(count);
    base::rx::action("bench.hold", [&] { store->alerts().replaceAll(held); });
    w.scheduler.runUntilIdle();
    auto fetched = fetchRows(count);
    loop.longestMs = 0;
    base::async::Task<bool> taking = store->takeFetchedAlerts(std::move(fetched));
    turns = 0;
    base::async::TimerHandle writer;
    std::function<void()> write = [&] {
      if (taking.isReady()) return;
      ++turns;
      const auto now = w.clock.now();
      store->updateAlertsFromSP({World::make(ApiType::ulvicore, "w" + std::to_string(turns), now, turns)});
      held[static_cast<std::size_t>(turns)]->setStatus("status " + std::to_string(turns));
      writer = loop.post(write);
    };
    writer = loop.post(write);
    w.scheduler.runUntilIdle();
    if (!taking.isReady() || !taking.get()) state.SkipWithError("the take did not land");
    longest = loop.longestMs;
    screen = {};
    store->deleteAll();
    w.scheduler.runUntilIdle();
  }
  state.counters["turns"] = turns;
  state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_TakeUnderWrites)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
