// The Sotra setup screen's model as each rebuild runs it: an organization of 2,000 rooms (a tenth in stock),
// 500 users and 20 Wi-Fi configurations with 20,000 deliveries: the counts (the configured count asks every
// configuration about every unit room), the checklist rows with their assignees, all done, and the live
// dashboard's offline rooms and outdated configurations.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"

namespace {

using namespace tevra::admin::sotra;

struct Fixture {
  SetupStats stats;
  std::vector<OnboardingPerson> people;
  std::vector<setup::ChannelRef> channels;
  std::vector<ulvi::CustomizationStatus> statuses;
  OnboardingProject project = OnboardingProject::defaultFor("bench");

  Fixture() {
    for (int i = 0; i < 2000; ++i) {
      auto room = std::make_shared<ulvi::ObservableRoom>();
      room->setOid("room-" + std::to_string(i));
      ulvicore::Room record;
      record.oid = room->oid();
      record.label = i % 10 == 0 ? "kvo-" + std::to_string(i) : "Chambre " + std::to_string(i);
      record.externalID = "kvo-" + std::to_string(i);
      record.sensor = ulvicore::RoomSensor{};
      record.sensor->isOnline = i % 13 == 0 ? -1 : 1;
      if (i % 3 != 0) record.lastOrientedDate = ulvi::wire::parseDateTime("2026-01-01T00:00:00Z");
      room->SourceDTO_Rooms().set("http://core.invalid", record);
      stats.allRooms.push_back(room);
      if (i % 10 != 0) stats.unitRooms.push_back(room);
    }
    stats.careUnitCount = 40;
    for (int i = 0; i < 500; ++i) {
      OnboardingPerson p;
      p.id = "user-" + std::to_string(i);
      p.firstName = "Prénom";
      p.lastName = std::to_string(i);
      p.organizationLabel = i % 5 == 0 ? "other" : "bench";
      people.push_back(std::move(p));
    }
    for (int i = 0; i < 30; ++i) channels.push_back({"ch-" + std::to_string(i), "Canal", "bench"});
    // 1,000 deliveries each: every configuration reaches its half of the rooms, a tenth of them on an old hash.
    for (int c = 0; c < 20; ++c) {
      ulvi::CustomizationStatus s;
      s.oid = "cust-" + std::to_string(c);
      s.name = "Config " + std::to_string(c);
      s.organizationLabel = "bench";
      s.hash = "h2";
      s.implementations.emplace();
      for (int k = 0; k < 1000; ++k) {
        ulvi::CustomizationInstallationRequestImplementation impl;
        impl.roomId = "room-" + std::to_string((c % 2) * 1000 + k);
        impl.status = 3;
        impl.customizationHash = k % 10 == 0 ? "h1" : "h2";
        s.implementations->push_back(std::move(impl));
      }
      statuses.push_back(std::move(s));
    }
    project.connectivityStrategy = ConnectivityStrategy::wifi;
    for (int i = 0; i < 50; ++i) project.taskAssignments["user-" + std::to_string(i * 7)] = {"labelled", "oriented"};
  }
};

// On screen the rebuild runs inside the view's reaction, which keeps the rooms' values observed and so cached;
// an autorun reading them does the same here.
const Fixture& fixture() {
  static const Fixture f;
  static const base::rx::Disposer observed = base::rx::autorun([] {
    for (const auto& room : f.stats.allRooms) {
      benchmark::DoNotOptimize(room->label());
      benchmark::DoNotOptimize(room->hostname());
      benchmark::DoNotOptimize(room->roomOid());
      benchmark::DoNotOptimize(room->isOnline());
      benchmark::DoNotOptimize(room->lastOrientedDate());
      benchmark::DoNotOptimize(room->lastCalibratedDate());
    }
  });
  return f;
}

void SetupCountsAndRows(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    const auto counts = setup::setupCounts("bench", f.stats, f.people, f.channels, 20, f.statuses);
    auto rows = setup::rowsFor(setup::checklistRows(f.project, f.stats, counts, f.people, "user-7"), true);
    const bool done = setup::allDone(f.project, f.stats, counts);
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(done);
  }
}
BENCHMARK(SetupCountsAndRows)->Unit(benchmark::kMillisecond);

void DashboardValues(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto offline = setup::offlineRooms(f.stats);
    auto groups = setup::staleGroups(f.statuses, "bench", f.stats);
    benchmark::DoNotOptimize(offline);
    benchmark::DoNotOptimize(setup::staleTotal(groups));
  }
}
BENCHMARK(DashboardValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
