// The core-server fleet poll's two halves on a 2,000-room answer (50 roomsets of 40 rooms, each room with
// its sensor, settings, hardware and one stay with its alert): the decoding of the answer text into records,
// which runs on a background worker, and the merge of the records into the fleet store, which runs on the
// UI loop and is the part that can stall the kiosk. Both for a full answer and for an incremental answer
// that changes one room (its roomset comes back whole, the other 39 rooms unchanged). The merge runs over
// a store that already holds the fleet (every poll after the first), with and without the rooms views
// observed as the kiosk grid keeps them, and as the poll merges (rooms whose text is the one last written left
// as they stand).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"
#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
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
constexpr int kRoomsets = 50;
constexpr int kRoomsPerRoomset = 40;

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

Json roomJson(int s, int r, int version) {
  const std::string oid = "room" + std::to_string(s * kRoomsPerRoomset + r);
  return Json{
      {"oid", oid},
      {"version", version},
      {"label", "Room " + std::to_string(r)},
      {"dashboardPosition", r},
      {"sensor",
       {{"isOnline", 1},
        {"status", true},
        {"settings",
         {{"enableFallDetection", true}, {"enableBedExitDetection", true}, {"noBedReturnDurationThreshold", 30}}}}},
      {"userSensor", {{"serialNumber", "S-" + oid}, {"wanSignal", -40}, {"ip", "10.0.0.1"}, {"hardware", "v3"}}},
      {"authorizedUserOIDList", Json::array({"u1", "u2"})},
      {"admissionList",
       Json::array({{{"id", s * 1000 + r},
                     {"version", version},
                     {"stableState", {{"code", 3}, {"createdAt", "2026-03-02T08:00:00.000Z"}}},
                     {"alert", {{"oid", "a" + oid}, {"code", 2}, {"createdAt", "2026-03-02T08:10:00.000Z"}}}}})}};
}

Json roomsetJson(int s, int changedRoom = -1) {
  Json rooms = Json::array();
  for (int r = 0; r < kRoomsPerRoomset; ++r) rooms.push_back(roomJson(s, r, r == changedRoom ? 2 : 1));
  return Json{{"label", "Unit " + std::to_string(s)},
              {"organizationLabel", "care"},
              {"roomList", rooms},
              {"oid", "rs" + std::to_string(s)},
              {"version", 1}};
}

std::string answerText(bool full) {
  Json list = Json::array();
  if (full) {
    for (int s = 0; s < kRoomsets; ++s) list.push_back(roomsetJson(s));
  } else {
    list.push_back(roomsetJson(17, 5));
  }
  return Json{{"status", 200}, {"data", {{"roomsetList", list}}}}.dump();
}

// The worker's part: answer text to records.
void BM_Decode(benchmark::State& state) {
  const std::string text = answerText(state.range(0) != 0);
  for (auto _ : state) {
    auto answer = syncer::decodeUlvicoreShortPollAnswer(text);
    if (answer.error) state.SkipWithError(answer.error->c_str());
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The argument: 1 for the full answer, 0 for the incremental one.
BENCHMARK(BM_Decode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The loop's part: records into a fleet store that holds the fleet already.
void BM_Merge(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const bool observeViews = state.range(1) != 0;
  const bool withPrints = state.range(2) != 0;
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
    locator.registerSingleton<RoomContextInterface>(store);

    syncer::SyncerEnvironment env;
    env.scheduler = &scheduler;
    env.session = session;
    env.fleetStore = [store] { return store; };
    syncer::FleetPollServices pollServices;
    pollServices.currentApp = [] { return static_cast<const KarvoApp*>(nullptr); };
    pollServices.http = std::make_shared<base::net::SoupHttpClient>();
    auto client = ulvi_api::SwaggerUlvicore::create(kLogistic, pollServices.http, {});
    auto poller = std::make_shared<syncer::UlvicoreSPFleet>(
        syncer::ULVIAPI{client, kLogistic, syncer::ULVIAPIType::UlviCore}, nullptr, env, pollServices);

    // The first full poll fills the store; the organization becomes current, as after a login.
    poller->mergeAnswer(syncer::decodeUlvicoreShortPollAnswer(answerText(true)).roomsets, 1);
    // Served by the core server (its organization record says so), so the views list these rooms.
    store->organizationList()[0]->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = true});
    store->setCurrentOrganization(store->organizationList()[0]);
    scheduler.runUntilIdle();

    std::size_t seen = 0;
    base::rx::Disposer observer;
    if (observeViews) {
      observer = base::rx::autorun([&] { seen = store->allRooms().size() + store->allRoomsSorted().size(); });
      if (seen != 2 * kRoomsets * kRoomsPerRoomset) {
        state.SkipWithError(("the views hold " + std::to_string(seen / 2) + " rooms, not 2,000").c_str());
      }
    }

    const auto answer = syncer::decodeUlvicoreShortPollAnswer(answerText(full));
    std::int64_t code = 2;
    if (withPrints) {
      // As the poll merges: the rooms moved in, with their prints; the first merge notes them.
      auto first = answer.roomsets;
      poller->mergeAnswerMovingRooms(first, code++, nullptr, nullptr, nullptr, &answer.roomPrints);
    }
    for (auto _ : state) {
      if (withPrints) {
        state.PauseTiming();
        auto records = answer.roomsets;
        state.ResumeTiming();
        poller->mergeAnswerMovingRooms(records, code, nullptr, nullptr, nullptr, &answer.roomPrints);
      } else {
        poller->mergeAnswer(answer.roomsets, code);
      }
      ++code;
      benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations());
    observer.dispose();
    poller->dispose();
    store->clearStore();
    scheduler.runUntilIdle();
  }
  SourceKeys::setOverride(std::nullopt);
  Logger::setInstance(previousLogger);
}
// Arguments: full answer (1) or incremental (0); rooms views observed (1) or not (0); merged as the poll does, the
// rooms moved in with their prints, so that the rooms the last answer wrote alike are left as they stand (1), or
// every room merged again (0).
BENCHMARK(BM_Merge)
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
