// The nearby sensors store as discovery fills it: 500 room entries (what the fleet source adds for an
// organization), then 1,000 Bluetooth and mDNS sightings merged into them, with the installation wizard's
// list observed. Each merge is one action, so the observer must run exactly once per merge; the time per
// merge is what a burst of sightings costs the UI loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/rx/reaction.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/utils/logger.h"

namespace {

using namespace tevra::services::discovery;

DiscoveredSensor sighting(int i) {
  const std::string name = "ulvi-" + std::to_string(i % 500);
  DiscoveredSensor s{.id = name, .hostname = name, .serviceType = i % 2 ? "Bluetooth" : "_ulvi-sensor._tcp.local"};
  s.details = {{"source", i % 2 ? kSourceBluetooth : kSourceMdns}, {"rssi", -40 - i % 50}, {"sighting", i}};
  return s;
}

void BM_MergeSightingIntoRoomEntries(benchmark::State& state) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler(scheduler);
  ulvi::Logger quiet(scheduler);
  ulvi::Logger* previousLogger = ulvi::Logger::setInstance(&quiet);
  {
    DiscoveredSensorsStore store({.scheduler = &scheduler});
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms;
    for (int r = 0; r < 500; ++r) {
      ids.push_back("ulvi-" + std::to_string(r));
      rooms.push_back(std::make_shared<ulvi::ObservableRoom>());
      store.addOrUpdateSensor(ids.back(), NearbySensor{.room = rooms.back()});
    }
    std::vector<NearbySensor> incoming;
    for (int i = 0; i < 1000; ++i) {
      auto s = sighting(i);
      if (i % 2)
        incoming.push_back(NearbySensor{.bluetoothResult = std::move(s)});
      else
        incoming.push_back(NearbySensor{.mdnsResult = std::move(s)});
    }

    std::size_t notifications = 0;
    auto observer =
        base::rx::reaction([&] { return store.allSensors(); }, [&](const NearbySensorList&) { ++notifications; });
    std::size_t merges = 0;
    for (auto _ : state) {
      const std::size_t i = merges++ % incoming.size();
      store.addOrUpdateSensor(ids[i % ids.size()], incoming[i]);
    }
    if (store.totalSensorsCount() != 500) state.SkipWithError("a merge added or lost an entry");
    if (notifications != merges) state.SkipWithError("not one notification per merge");
    state.counters["notifications_per_merge"] =
        merges ? static_cast<double>(notifications) / static_cast<double>(merges) : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(merges));
  }
  ulvi::Logger::setInstance(previousLogger);
}
BENCHMARK(BM_MergeSightingIntoRoomEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
