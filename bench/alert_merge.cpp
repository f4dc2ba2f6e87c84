// The alert store's hot paths on a large organization: 10,000 held alerts and a batch of 1,000 (half of them
// the other server generation's record of a held event, half new), one organization of 40 roomsets and 1,000
// rooms. Reported apart: the merge, the filtered view read after a filter change, and the day buckets. All
// run on the UI loop at every alert poll.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/observable_map.h"
#include "base/sys/clock.h"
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
  World() {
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
    for (int r = 0; r < kRooms; ++r) {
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

}  // namespace

BENCHMARK_MAIN();
