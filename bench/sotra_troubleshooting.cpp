// The troubleshooting buckets as the section computes them on the UI loop: 2,000 rooms of one organization
// (a fifth offline, a tenth never oriented, a tenth never calibrated, 50 with an open ticket) and 20,000 alerts
// of five organizations over them, plus a stock unit of 100 sensors to install; once as a plain call, once
// inside a reaction as the section's observer reads it (recording every cell it reads).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace {

using namespace tevra::admin::sotra::troubleshooting;

struct Fleet {
  std::vector<RoomPtr> rooms;
  std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts;
  std::vector<tevra::admin::sotra::StockRoomsetDto> stock;
  OpenTicketsBySerial tickets;
};

const Fleet& fleet() {
  static const Fleet made = [] {
    Fleet f;
    const ulvi::wire::DateTime day{1'700'000'000'000'000, true};
    for (int i = 0; i < 2000; ++i) {
      auto room = std::make_shared<ulvi::ObservableRoom>();
      ulvicore::Room r;
      r.oid = "R" + std::to_string(i);
      r.label = "Chambre " + std::to_string(i);
      r.userSensor.emplace();
      r.userSensor->serialNumber = "S" + std::to_string(i);
      r.sensor.emplace();
      r.sensor->isOnline = i % 5 == 0 ? -1 : 1;
      r.lastInstalledDate = day;
      if (i % 10 != 1) r.lastOrientedDate = day;
      if (i % 10 != 2) r.lastCalibratedDate = day;
      room->SourceDTO_Rooms().set("/core", r);
      f.rooms.push_back(std::move(room));
      if (i % 40 == 0) f.tickets["S" + std::to_string(i)] = {4000 + i, "[S] x"};
    }
    const char* orgs[] = {"horizon", "tilleuls", "beaulieu", "karvo", "iris"};
    const ulvi::AlertType types[] = {ulvi::AlertType::fall, ulvi::AlertType::bedExit, ulvi::AlertType::noBedReturn,
                                     ulvi::AlertType::longTermMissing, ulvi::AlertType::orientationChange};
    for (int i = 0; i < 20000; ++i) {
      ulvi::AlertInit init;
      init.id = "A" + std::to_string(i);
      init.organizationLabel = orgs[i % 5];
      init.room = "Chambre " + std::to_string((i * 7) % 2000);
      init.type = types[(i / 5) % 5];
      auto alert = std::make_shared<ulvi::ObservableAlert>(init);
      alert->setRoomOid("R" + std::to_string((i * 7) % 2000));
      f.alerts.push_back(std::move(alert));
    }
    tevra::admin::sotra::StockRoomsetDto unit{"U", "_To Install", {}};
    for (int i = 0; i < 100; ++i)
      unit.sensors.push_back({"st" + std::to_string(i), std::nullopt, "SOT-" + std::to_string(i), {}});
    f.stock.push_back(std::move(unit));
    return f;
  }();
  return made;
}

void Buckets(benchmark::State& state) {
  const auto& f = fleet();
  std::size_t listed = 0;
  for (auto _ : state) {
    auto buckets = gatherNotifications("horizon", f.rooms, f.alerts, f.stock, f.tickets);
    listed = 0;
    for (const auto& b : buckets) listed += b.count();
    benchmark::DoNotOptimize(buckets);
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(Buckets)->Unit(benchmark::kMillisecond);

void BucketsTracked(benchmark::State& state) {
  const auto& f = fleet();
  for (auto _ : state) {
    std::size_t listed = 0;
    auto disposer = base::rx::reaction(
        [&f] {
          std::size_t n = 0;
          for (const auto& b : gatherNotifications("horizon", f.rooms, f.alerts, f.stock, f.tickets)) n += b.count();
          return n;
        },
        [&listed](std::size_t n) { listed = n; }, {.fireImmediately = true});
    benchmark::DoNotOptimize(listed);
    disposer.dispose();
  }
}
BENCHMARK(BucketsTracked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
