// The event streams' room messages against a fleet of 2,000 rooms in 50 roomsets, with the rooms views
// observed as the kiosk grid keeps them. A live stream brings up to some 50 messages a second, each handled on
// the UI loop: a core patch costs one walk to the room, one write of its record to JSON and one read back; a
// full record one decode and one merge. Messages go to every room in turn, so the walk is on average half the
// list.
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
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
using base::json::Json;

const std::string kLogistic = "https://logistic.test";
constexpr int kRooms = 2000;
constexpr int kRoomsets = 50;

// A maker administrator logged in on the logistic instance.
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

// A room record as the server sends it: sensor, settings, hardware and one stay with its alert.
ulvicore::Room roomRecord(int r) {
  const std::string oid = "room" + std::to_string(r);
  return ulvicore::Room::fromJson(Json{
      {"oid", oid},
      {"label", "Room " + std::to_string(r)},
      {"dashboardPosition", r},
      {"sensor",
       {{"isOnline", 1},
        {"settings",
         {{"enableFallDetection", true}, {"enableBedExitDetection", true}, {"noBedReturnDurationThreshold", 30}}}}},
      {"userSensor", {{"serialNumber", "S-" + oid}, {"wanSignal", -40}, {"ip", "10.0.0.1"}}},
      {"admissionList",
       Json::array({{{"id", r}, {"stableState", {{"code", 3}}}, {"alert", {{"oid", "a" + oid}, {"code", 2}}}}})}});
}

template <class Body>
void runAgainstFleet(benchmark::State& state, Body body, bool observeViews) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler(scheduler);
  Logger quiet(scheduler);
  Logger* previousLogger = Logger::setInstance(&quiet);
  SourceKeys::setOverride(
      SourceKeys{.openapi = "https://open.test", .broker = "https://broker.test", .logistic = kLogistic});
  di::ServiceLocator locator;
  {
    di::ScopedServiceLocator scopedLocator(locator);
    auto session = std::make_shared<Session>();
    session->users.set(kLogistic, std::make_shared<User>(User::fromJson(Json{
                                      {"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}, {"username", "u"}})));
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
    care->SourceDTO_Organization().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    std::vector<std::shared_ptr<ObservableRoomset>> roomsets;
    std::vector<std::string> roomsetRefs;
    std::vector<std::vector<std::string>> roomRefs(kRoomsets);
    std::vector<std::string> allRefs;
    for (int s = 0; s < kRoomsets; ++s) {
      const std::string oid = "rs" + std::to_string(s);
      auto rs = std::make_shared<ObservableRoomset>(store);
      rs->setOid(oid);
      rs->setOrganizationLabel("care");
      rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "Unit " + std::to_string(s), .oid = oid});
      care->dtoRoomsets().push_back(rs);
      roomsetRefs.push_back(oid);
      roomsets.push_back(rs);
    }
    care->SourceDTO_RoomsetRefs().set(kLogistic, roomsetRefs);
    for (int r = 0; r < kRooms; ++r) {
      auto room = std::make_shared<ObservableRoom>(store);
      room->setOid("room" + std::to_string(r));
      room->SourceDTO_Rooms().set(kLogistic, roomRecord(r));
      care->allRooms().push_back(room);
      allRefs.push_back(*room->oid());
      roomRefs[r % kRoomsets].push_back(*room->oid());
    }
    care->SourceDTO_RoomRefs().set(kLogistic, allRefs);
    for (int s = 0; s < kRoomsets; ++s) roomsets[s]->SourceDTO_RoomRefs().set(kLogistic, roomRefs[s]);
    store->setOrganizationList({care});
    store->setCurrentOrganization(care);
    scheduler.runUntilIdle();

    // The grid keeps the views observed, so they cache between messages.
    // Without them, what is left is the handler's own cost.
    std::size_t seen = 0;
    base::rx::Disposer observer;
    if (observeViews) {
      observer = base::rx::autorun([&] { seen = store->allRooms().size() + store->allRoomsSorted().size(); });
      if (seen != 2 * kRooms) state.SkipWithError("the views do not hold the 2,000 rooms");
    }

    sse::StreamUpdates updates(sse::StreamSide::Core, kLogistic, {.fleet = [store] { return store; }});
    // The messages are decoded before the clock runs: the stream's JSON parse is not the handler's cost.
    std::vector<Json> messages;
    for (std::int64_t n = 0; n < kRooms; ++n) messages.push_back(body(static_cast<int>((n * 7919) % kRooms), n + 1));
    std::size_t next = 0;
    for (auto _ : state) {
      updates.ProcessRooms(messages[next]);  // every room in turn, in a scattered order
      next = (next + 1) % messages.size();
      benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations());
    observer.dispose();
    store->clearStore();
  }
  SourceKeys::setOverride(std::nullopt);
  Logger::setInstance(previousLogger);
}

Json patchMessage(int r, std::int64_t n) {
  return Json{{"type", "room"},
              {"oid", "room" + std::to_string(r)},
              {"operation", "patch"},
              {"popt", n},
              {"data", Json::array({{{"op", "replace"}, {"path", "/sensor/isOnline"}, {"value", n % 2}}})}};
}

Json fullMessage(int r, std::int64_t n) {
  auto message = roomRecord(r).toJson();
  message["type"] = "room";
  message["operation"] = "full";
  message["popt"] = n;
  message["sensor"]["isOnline"] = n % 2;
  return message;
}

// The argument: 1 with the rooms views observed, 0 without.
void BM_CorePatchMessage(benchmark::State& state) { runAgainstFleet(state, patchMessage, state.range(0) != 0); }
BENCHMARK(BM_CorePatchMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CoreFullRecordMessage(benchmark::State& state) { runAgainstFleet(state, fullMessage, state.range(0) != 0); }
BENCHMARK(BM_CoreFullRecordMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
