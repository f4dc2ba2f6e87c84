// The fleet store's rooms views as the kiosk grid reads them: 1,000 rooms in 40 roomsets of one organization,
// every view observed, then one room's dashboard position changes and the views are read again. The
// recomputation runs on the UI loop at every live room change, so it must stay well under a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace {

using namespace ulvi;

// The same string is the logistic entry of the source keys and the key under which the user and
// the source records below are filed, so these uses must change together.
const std::string kLogistic = "https://logistic.test";

// A maker administrator logged in on the logistic instance.
struct Session : FleetSessionInterface, UserStoreInterface {
  // Empty until the benchmark adds its one user; isLoggedIn() follows this map, so the session
  // counts as logged out before that.
  base::rx::ObservableMap<std::string, std::shared_ptr<User>> users;
  bool isLoggedIn() const override { return !users.empty(); }
  bool isKioskLoggedIn() const override { return false; }
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override { return users; }
  std::shared_ptr<User> kioskUser() const override { return nullptr; }
  // Returns the first user in the map's own order, or null when nobody is logged in. With the
  // single user set below, the choice is unambiguous.
  std::shared_ptr<User> user() const override {
    for (const auto& [k, v] : users) return v;
    return nullptr;
  }
  std::optional<std::string> userOrgLabel() const override { return "care"; }
  bool isKioskable() const override { return false; }
  bool isKarvoAdmin() const override { return true; }
};

// Both coroutines finish without waiting on anything: a read finds nothing, even after a write, so
// no storage access enters the measurement.
struct NoStorage : KeyValueSecretStore {
  base::async::Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  base::async::Task<void> write(std::string, std::string) override { co_return; }
};

void BM_RoomsViewsAfterOneRoomChange(benchmark::State& state) {
  // Declared first so that it is destroyed last: the logger and the store's services below are
  // given its address.
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler(scheduler);
  Logger quiet(scheduler);
  // The logger instance is global while `quiet` is a local, so the previous one is kept here and
  // put back before this function returns.
  Logger* previousLogger = Logger::setInstance(&quiet);
  SourceKeys::setOverride(
      SourceKeys{.openapi = "https://open.test", .broker = "https://broker.test", .logistic = kLogistic});
  di::ServiceLocator locator;
  {
    // The inner block ends the store, session and rooms while the locator, the quiet logger and
    // the source keys are still in place; these are restored only after it.
    di::ScopedServiceLocator scopedLocator(locator);
    auto session = std::make_shared<Session>();
    session->users.set(kLogistic, std::make_shared<User>(User::fromJson(base::json::Json{
                                      {"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}, {"username", "u"}})));
    // One Session object plays two parts: the locator hands it out as the user store, and the
    // fleet store receives it as its session through the services.
    locator.registerSingleton<UserStoreInterface>(session);
    locator.registerSingleton<UserAccessRightsServiceInterface>(std::make_shared<UserAccessRightsServiceImpl>());

    FleetStoreServices services;
    services.session = session;
    services.secureStorage = std::make_shared<NoStorage>();
    services.isLinuxKiosk = [] { return false; };
    services.scheduler = &scheduler;
    services.locator = &locator;
    auto store = std::make_shared<FleetStore>(std::move(services));
    locator.registerSingleton<FleetStoreInterface>(store);

    auto care = std::make_shared<ObservableOrganization>();
    care->setOrganizationLabel("care");
    care->setOid("care");
    // The organization's records mark it as served by the core server, which the views need in
    // order to list its rooms.
    care->SourceDTO_Organization().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    std::vector<std::shared_ptr<ObservableRoomset>> roomsets;
    std::vector<std::shared_ptr<ObservableRoom>> rooms;
    for (int s = 0; s < 40; ++s) {
      const std::string oid = "rs" + std::to_string(s);
      auto rs = std::make_shared<ObservableRoomset>(store);
      rs->setOid(oid);
      rs->setOrganizationLabel("care");
      rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "Unit " + std::to_string(s), .oid = oid});
      // A roomset is entered twice, as an object here and as an oid in the references below; both
      // must carry the same oid.
      care->dtoRoomsets().push_back(rs);
      care->SourceDTO_RoomsetRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
      roomsets.push_back(rs);
    }
    for (int r = 0; r < 1000; ++r) {
      const std::string oid = "room" + std::to_string(r);
      auto room = std::make_shared<ObservableRoom>(store);
      room->setOid(oid);
      // Positions run opposite to insertion: room 0 gets 1000 and room 999 gets 1, so the sorted
      // view can't simply keep the order in which the rooms were added.
      room->SourceDTO_Rooms().set(
          kLogistic, ulvicore::Room{.dashboardPosition = 1000 - r, .label = "Room " + std::to_string(r), .oid = oid});
      care->allRooms().push_back(room);
      care->SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
      // Rooms are dealt out in turn, 25 to a roomset: rs0 gets rooms 0, 40, 80 and so on, and room
      // 500 lands in rs20 (500 % 40).
      roomsets[r % 40]->SourceDTO_RoomRefs().update(kLogistic, [&](auto& refs) { refs.push_back(oid); });
      rooms.push_back(room);
    }
    store->setOrganizationList({care});
    store->setCurrentOrganization(care);
    // Runs what the setup left on the manual scheduler, so that it isn't charged to the first
    // timed iteration.
    scheduler.runUntilIdle();

    // The grid keeps the views observed, so they cache between changes.
    std::size_t seen = 0;
    auto observer = base::rx::autorun([&] { seen = store->allRooms().size() + store->allRoomsSorted().size(); });
    // Each of the two views should hold 1,000 rooms, hence 2,000. An error marked here keeps the
    // timed loop from running, but the teardown below still does.
    if (seen != 2000) state.SkipWithError("the views do not hold the 1,000 rooms");

    std::int64_t position = 0;
    const auto& changed = rooms[500];
    for (auto _ : state) {
      // The position goes 1, 2, … 1999, 0 and round again, so it differs from the previous one at
      // each iteration. Up to 1000 the room moves among the others; from 1001 it lies past them
      // all. The whole record is replaced, so label and oid must be repeated.
      changed->SourceDTO_Rooms().set(
          kLogistic, ulvicore::Room{.dashboardPosition = ++position % 2000, .label = "Room 500", .oid = "room500"});
      auto sorted = store->allRoomsSorted();
      auto groups = store->roomsGroupedByRoomset();
      benchmark::DoNotOptimize(sorted.data());
      benchmark::DoNotOptimize(groups.data());
    }
    // Counts 1,000 rooms an iteration, so 500 iterations a second are reported as 500,000 items a
    // second.
    state.SetItemsProcessed(state.iterations() * 1000);
    // Disposed before the store is cleared, so that emptying it can't run the observer again.
    observer.dispose();
    store->clearStore();
  }
  SourceKeys::setOverride(std::nullopt);
  Logger::setInstance(previousLogger);
}
// In this unit a frame at 60 Hz is about 16,700.
BENCHMARK(BM_RoomsViewsAfterOneRoomChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
