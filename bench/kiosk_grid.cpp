// The kiosk grid with 200 rooms in 10 care units: building it up to its first laid-out frame, and redrawing
// after one room changes state. Run under Xvfb: `xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/kiosk_grid`.
// A report only; nothing is asserted.
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace {

using tevra::kiosk::RoomPtr;

ulvicore::Room record(const std::string& label, int i) {
  ulvicore::Room r;
  r.label = label;
  r.sensor = ulvicore::RoomSensor{};
  r.sensor->isOnline = i % 7 == 0 ? -1 : 1;
  r.sensor->settings = ulvicore::RoomSensorSettings{.enableFallDetection = true, .enableBedExitDetection = i % 3 == 0};
  r.frontstate = i % 11 == 0 ? ulvicore::FrontState::value_2 : ulvicore::FrontState::value_6;
  return r;
}

std::vector<ulvi::RoomGroupData> fleet() {
  std::vector<ulvi::RoomGroupData> groups;
  for (int g = 0; g < 10; ++g) {
    ulvi::RoomGroupData group{"Unit " + std::to_string(g), {}};
    for (int i = 0; i < 20; ++i) {
      auto room = std::make_shared<ulvi::ObservableRoom>();
      room->SourceDTO_Rooms().set("core", record(std::to_string(g * 100 + i), g * 20 + i));
      group.rooms.push_back(room);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

void drain() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::unique_ptr<Gtk::Widget> grid(const std::vector<ulvi::RoomGroupData>& groups) {
  tevra::kiosk::KioskGridOptions o;
  o.groups = [&groups] { return groups; };
  o.bodyHeight = [] { return 1080.0; };
  return tevra::kiosk::makeKioskGrid(std::move(o));
}

void firstFrame(benchmark::State& state) {
  const auto groups = fleet();
  for (auto _ : state) {
    Gtk::Window window;
    window.set_default_size(1920, 1080);
    auto g = grid(groups);
    window.add(*g);
    window.show_all();
    drain();
    benchmark::DoNotOptimize(tevra::kiosk::kioskGridColumns(*g));
    window.remove();
  }
}

void redrawOneRoom(benchmark::State& state) {
  const auto groups = fleet();
  Gtk::Window window;
  window.set_default_size(1920, 1080);
  auto g = grid(groups);
  window.add(*g);
  window.show_all();
  drain();
  const auto& room = groups[3].rooms[7];
  auto rec = record("307", 1);
  bool fall = false;
  for (auto _ : state) {
    fall = !fall;
    rec.frontstate = fall ? ulvicore::FrontState::value_2 : ulvicore::FrontState::value_6;
    room->SourceDTO_Rooms().set("core", rec);
    drain();
  }
  window.remove();
}

BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(redrawOneRoom)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "kiosk_grid needs a display: run it under xvfb-run -a\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
