// The icons at kiosk sizes: a first load (render through librsvg) and a cached load of the 30 most used
// ones. Run under Xvfb: `xvfb-run -a build/bench/svg_icons`. A report only; nothing is asserted.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <string>
#include <vector>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"

namespace {

std::vector<std::string> mostUsed() {
  auto all = ui::CachedSvgIcons::assets();
  if (all.size() > 30) all.resize(30);
  return all;
}

void firstLoad(benchmark::State& state) {
  const auto icons = mostUsed();
  const int height = static_cast<int>(state.range(0));
  auto& cache = ui::CachedSvgIcons::instance();
  for (auto _ : state) {
    cache.clear();
    for (const auto& asset : icons) benchmark::DoNotOptimize(cache.pixbuf(asset, height, 0xFF4CB3B3));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(icons.size()));
}

void cachedLoad(benchmark::State& state) {
  const auto icons = mostUsed();
  const int height = static_cast<int>(state.range(0));
  auto& cache = ui::CachedSvgIcons::instance();
  cache.clear();
  for (const auto& asset : icons) cache.pixbuf(asset, height, 0xFF4CB3B3);
  for (auto _ : state)
    for (const auto& asset : icons) benchmark::DoNotOptimize(cache.pixbuf(asset, height, 0xFF4CB3B3));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(icons.size()));
}

// 20: detection icons, 45: the small sensor pictures, 96: the large kiosk cards.
BENCHMARK(firstLoad)->Arg(20)->Arg(45)->Arg(96);
BENCHMARK(cachedLoad)->Arg(20)->Arg(45)->Arg(96);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "svg_icons needs a display: run it under xvfb-run -a\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
