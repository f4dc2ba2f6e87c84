// The kiosk grid with 200 rooms in 10 care units: building it up to its first laid-out frame, and redrawing
// after one room changes state; and the kiosk's own case, 2,000 rooms in a scrolled page with the program's
// styles, from the grid's making to its first painted frame (the cards of the first screen only).
// Run under Xvfb: `xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/kiosk_grid`. A report only; nothing is
// asserted.
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/presentation/ui/styles.h"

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

std::vector<ulvi::RoomGroupData> fleet(int perUnit = 20) {
  std::vector<ulvi::RoomGroupData> groups;
  for (int g = 0; g < 10; ++g) {
    ulvi::RoomGroupData group{"Unit " + std::to_string(g), {}};
    for (int i = 0; i < perUnit; ++i) {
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

// From the grid's making in a shown window to the end of its first painted frame, as the kiosk page has it: a
// scrolled page 930 high at 1920x1080, the program's styles. The cards built ahead after that frame and the grid's end
// are not timed.
void firstScreenOf2000(benchmark::State& state) {
  ui::loadStyles();
  const auto groups = fleet(200);
  for (auto _ : state) {
    state.PauseTiming();
    Gtk::Window window;
    window.set_default_size(1920, 1080);
    ui::setKioskPresentation(window, true);
    // The top bar's and the page's headings' height above the page that scrolls, as at 1920x1080.
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    Gtk::Box above;
    above.set_size_request(-1, 150);
    Gtk::ScrolledWindow scroll;
    scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    column.pack_start(above, Gtk::PACK_SHRINK);
    column.pack_start(scroll, Gtk::PACK_EXPAND_WIDGET);
    window.add(column);
    window.show_all();
    drain();
    bool painted = false;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    const gulong id = g_signal_connect(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer done) { *static_cast<bool*>(done) = true; }),
        &painted);
    state.ResumeTiming();
    std::unique_ptr<Gtk::Widget> g;
    auto make = [&] {
      g = grid(groups);
      scroll.add(*g);
      g->show();
    };
    // Made inside a reaction, as the page is: the grid's own reactions run after it.
    auto making = base::rx::autorun([&] { base::rx::untracked(make); });
    while (!painted) gtk_main_iteration_do(TRUE);
    state.PauseTiming();
    drain();
    g_signal_handler_disconnect(clock, id);
    benchmark::DoNotOptimize(tevra::kiosk::kioskGridColumns(*g));
    scroll.remove();
    g.reset();
    drain();
    state.ResumeTiming();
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
BENCHMARK(firstScreenOf2000)->Unit(benchmark::kMillisecond)->UseRealTime();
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
