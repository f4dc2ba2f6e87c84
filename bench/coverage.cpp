// Notification coverage as the notifications screen asks for it on the UI loop: 500 rooms in 10 roomsets
// with every detection on, 50 enabled core channels read from their records, each notifying two kinds over
// two roomsets on a weekday and a night schedule. Must stay well under 50 ms. Then the screen's own case:
// 60 channels in the channel store, the gaps its state's memoised value.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"

namespace {

using base::json::Json;
using namespace ulvi;

std::string hex12(int n) {
  char buf[13];
  std::snprintf(buf, sizeof buf, "%012x", n);
  return buf;
}

std::vector<std::shared_ptr<ObservableNotificationChannel>> channels(int count = 50) {
  const char* kinds[] = {"enableFallNotification", "enableBedExitNotification", "enableLongTermExitNotification",
                         "enableNoBedReturnNotification"};
  Json items = Json::array(
      {TimescheduleItem(false, {"monday", "tuesday", "wednesday", "thursday", "friday"}, 8, 0, 18, 0).toJson(),
       TimescheduleItem(true, {}, 22, 0, 6, 0).toJson()});
  const std::string content = Json{{"alwaysEnabled", false}, {"items", items}}.dump();
  std::vector<std::shared_ptr<ObservableNotificationChannel>> out;
  for (int i = 0; i < count; ++i) {
    auto c = std::make_shared<ObservableNotificationChannel>();
    Json scopes = Json::array({Json{{"roomsetId", "rs-" + std::to_string(i % 10)}, {"mode", "AllRooms"}},
                               Json{{"roomsetId", "rs-" + std::to_string((i + 3) % 10)},
                                    {"mode", "SpecificRooms"},
                                    {"roomIds", {"room-" + std::to_string(i), "room-" + std::to_string(i + 50)}}}});
    Json m{{"id", "00000000-0000-4000-8000-" + hex12(i)},
           {"apiSource", "ulvicore"},
           {"enabled", true},
           {"typeString", "TwilioCall"},
           {kinds[i % 4], true},
           {kinds[(i + 1) % 4], true},
           {"roomsetScopes", scopes},
           {"scheduleBuilderType", ulvicore::kScheduleBuilderType},
           {"scheduleBuilderContent", content},
           {"organizationLabel", "acme"}};
    c->updateSourceDTONotificationChannel("https://core.test", m);
    out.push_back(std::move(c));
  }
  return out;
}

void BM_Coverage500Rooms50Channels(benchmark::State& state) {
  const auto records = channels();
  std::vector<CoverageRoomFacts> rooms;
  for (int i = 0; i < 500; ++i)
    rooms.push_back({"room-" + std::to_string(i), "rs-" + std::to_string(i % 10), {true, true, true, i % 2 == 0}});
  for (auto _ : state) {
    base::rx::Batch batch;  // as the record overload reads the channels
    std::vector<CoverageChannelFacts> facts;
    for (const auto& c : records)
      if (c->enabled()) facts.push_back(CoverageChannelFacts::of(*c));
    benchmark::DoNotOptimize(computeCoverageGaps(facts, rooms));
  }
}
BENCHMARK(BM_Coverage500Rooms50Channels)->Unit(benchmark::kMillisecond);

// The notifications screen's case: 500 rooms (records with every detection on) and 60 channels as the store
// holds them, the gaps a Computed of the screen's state. The first read computes; a rebuild whose inputs did
// not change reads the memoised list.
struct Fleet final : CurrentOrganizationInterface {
  std::shared_ptr<ObservableOrganization> organization = std::make_shared<ObservableOrganization>();
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return organization; }
};

struct ScreenCase {
  ScreenCase() {
    ulvi::NotificationChannelStoreServices s;
    s.fleet = [this] { return fleet; };
    s.scheduler = &scheduler;
    s.syncers = [] { return std::vector<std::shared_ptr<syncer::KarvoDataSyncer>>{}; };
    store = std::make_unique<NotificationChannelStore>(s);
    for (auto& c : channels(60)) store->observableNotificationChannels().push_back(c);
    fleet->organization->setOrganizationLabel("acme");
    for (int i = 0; i < 500; ++i) {
      auto r = std::make_shared<ObservableRoom>();
      ulvicore::Room record;
      record.oid = "room-" + std::to_string(i);
      record.label = "Chambre " + std::to_string(i);
      record.sensor = ulvicore::RoomSensor{};
      record.sensor->settings = ulvicore::RoomSensorSettings{};
      record.sensor->settings->enableFallDetection = true;
      record.sensor->settings->enableBedExitDetection = true;
      r->SourceDTO_Rooms().set("https://core.test", record);
      rooms.push_back(std::move(r));
    }
    model = std::make_unique<tevra::admin::notifications::NotificationsScreenModel>(
        tevra::admin::notifications::NotificationsScreenServices{
            .store = store.get(),
            .currentOrganization = [this] { return fleet->organization; },
            .rooms = [this] { return rooms; },
            .scheduler = &scheduler,
            .log = [](const std::string&) {},
            .trackUserAction = {}});
  }
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ulvi::di::ServiceLocator locator;
  ulvi::di::ScopedServiceLocator scopedLocator{locator};
  std::unique_ptr<NotificationChannelStore> store;
  std::shared_ptr<Fleet> fleet = std::make_shared<Fleet>();
  std::vector<std::shared_ptr<ObservableRoom>> rooms;
  std::unique_ptr<tevra::admin::notifications::NotificationsScreenModel> model;
};

void BM_ScreenGapsFirstBuild500Rooms60Channels(benchmark::State& state) {
  ScreenCase c;
  for (auto _ : state) benchmark::DoNotOptimize(c.model->coverageGaps());  // unobserved: computed at each read
}
BENCHMARK(BM_ScreenGapsFirstBuild500Rooms60Channels)->Unit(benchmark::kMillisecond);

void BM_ScreenGapsRebuildUnchanged500Rooms60Channels(benchmark::State& state) {
  ScreenCase c;
  std::size_t gaps = 0;
  // The banner's reaction keeps the list observed, as on the screen.
  auto disposer = base::rx::autorun([&] { gaps = c.model->coverageGaps().size(); });
  for (auto _ : state) benchmark::DoNotOptimize(c.model->coverageGaps());
  state.counters["gaps"] = static_cast<double>(gaps);
}
BENCHMARK(BM_ScreenGapsRebuildUnchanged500Rooms60Channels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
