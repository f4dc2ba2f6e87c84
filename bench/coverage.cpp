// Notification coverage as the notifications screen asks for it on the UI loop: 500 rooms in 10 roomsets
// with every detection on, 50 enabled core channels read from their records, each notifying two kinds over
// two roomsets on a weekday and a night schedule. Must stay well under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/schedule_definition.h"

namespace {

using base::json::Json;
using namespace ulvi;

std::string hex12(int n) {
  char buf[13];
  std::snprintf(buf, sizeof buf, "%012x", n);
  return buf;
}

std::vector<std::shared_ptr<ObservableNotificationChannel>> channels() {
  const char* kinds[] = {"enableFallNotification", "enableBedExitNotification", "enableLongTermExitNotification",
                         "enableNoBedReturnNotification"};
  Json items = Json::array(
      {TimescheduleItem(false, {"monday", "tuesday", "wednesday", "thursday", "friday"}, 8, 0, 18, 0).toJson(),
       TimescheduleItem(true, {}, 22, 0, 6, 0).toJson()});
  const std::string content = Json{{"alwaysEnabled", false}, {"items", items}}.dump();
  std::vector<std::shared_ptr<ObservableNotificationChannel>> out;
  for (int i = 0; i < 50; ++i) {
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
           {"scheduleBuilderContent", content}};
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

}  // namespace

BENCHMARK_MAIN();
