// The statistics screen's room table at 500 rooms in 10 care units against 500 per-room entries (a year of
// statistics; every tenth room label repeated in the next care unit, a tenth of the entries known by host name
// only): the rows assembled with the entries indexed once by room oid and host name, merged by label, and the
// sort by each column. Headless: part of `build/bench/statistics_view`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tevra/presentation/features/insights/store/statistics_screen_model.h"

namespace {

using tevra::insights::RoomRowsInput;
using tevra::insights::RoomSort;
using tevra::insights::SortColumn;

constexpr int kRooms = 500;
constexpr int kUnits = 10;

RoomRowsInput yearOfRooms() {
  RoomRowsInput in;
  for (int u = 0; u < kUnits; ++u) {
    in.careUnits.push_back("Unit " + std::to_string(u));
    in.selectedRoomsets.insert("Unit " + std::to_string(u));
  }
  for (int r = 0; r < kRooms; ++r) {
    const int unit = r % kUnits;
    const int number = r % 10 == 0 ? r + 1 : r;  // every tenth label also names the next room
    in.rooms.push_back({.oid = "room-" + std::to_string(r),
                        .label = "Room " + std::to_string(number),
                        .hostname = "ext-" + std::to_string(r),
                        .roomsetLabel = "Unit " + std::to_string(unit),
                        .room = nullptr});
    ulvi::RoomAlertsModel e;
    if (r % 10 != 3) e.roomOid = "room-" + std::to_string(r);
    e.roomName = "ext-" + std::to_string(r);
    e.roomsetLabel = "Unit " + std::to_string(unit);
    e.estimatedFallsCount = r % 7;
    e.fallRate = ulvi::TimeData{.days = r % 30, .hours = r % 24, .minutes = r % 60};
    e.totalBEAlerts = r % 13;
    e.totalLTMAlerts = r % 5;
    e.totalNBRAlerts = r % 3;
    in.entries.push_back(std::move(e));
  }
  in.unknownRoomName = "Unknown room";
  return in;
}

void BM_RoomRows(benchmark::State& state) {
  const auto in = yearOfRooms();
  for (auto _ : state) {
    auto rows = tevra::insights::buildCompleteRoomList(in);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(tevra::insights::buildCompleteRoomList(in).size());
}
BENCHMARK(BM_RoomRows)->Unit(benchmark::kMicrosecond);

void BM_SortRows(benchmark::State& state) {
  const auto rows = tevra::insights::buildCompleteRoomList(yearOfRooms());
  const auto column = static_cast<SortColumn>(state.range(0));
  for (auto _ : state) {
    auto copy = rows;
    tevra::insights::sortRoomRows(copy, RoomSort{column, false});
    benchmark::DoNotOptimize(copy);
  }
  state.SetLabel(tevra::insights::toString(column));
}
BENCHMARK(BM_SortRows)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
