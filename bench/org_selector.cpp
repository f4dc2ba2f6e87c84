// The organization selector's rebuild: the stable sort and the filter of 2,000 organizations' keys, for the
// sorts the buttons offer and a query. Target: under 20 ms per rebuild.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ulvi_common/presentation/features/organization/store/organization_order.h"

namespace {

using namespace ulvi::organization;

std::vector<OrganizationKey> keys(std::size_t count) {
  std::vector<OrganizationKey> out;
  for (std::size_t i = 0; i < count; ++i) {
    OrganizationKey k;
    k.fleetIndex = i;
    k.label = "org-" + std::to_string((i * 7919) % count);
    k.customerName = "Résidence " + std::to_string((i * 104729) % 997);
    k.sortName = lowerText(*k.customerName);
    k.totalSensors = static_cast<std::int64_t>(i % 11 == 0 ? 0 : (i * 31) % 400);
    k.visibleRoomsets = static_cast<std::int64_t>(1 + i % 9);
    k.totalAlerts = static_cast<std::int64_t>((i * 13) % 500);
    k.eventCount = static_cast<std::int64_t>((i * 17) % 300);
    if (i % 3 == 0) k.lastOpened = static_cast<std::int64_t>(i * 1000);
    if (i % 4 == 0) k.phase = PhaseFilter::live;
    k.migrated = i % 2 == 0;
    k.brokerErp = i % 5 != 0;
    out.push_back(std::move(k));
  }
  return out;
}

void BM_Rebuild(benchmark::State& state) {
  const auto fleet = keys(2000);
  const auto sort = static_cast<SortType>(state.range(0));
  const std::string query = state.range(1) ? "rés" : "";
  for (auto _ : state) benchmark::DoNotOptimize(orderedIndexes(fleet, sort, query, {}, false));
}
BENCHMARK(BM_Rebuild)
    ->ArgsProduct({{static_cast<int>(SortType::recent), static_cast<int>(SortType::alphabetical),
                    static_cast<int>(SortType::sensorRatioDesc), static_cast<int>(SortType::eventCountDesc)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
