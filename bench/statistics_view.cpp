// The statistics screen's charts headless, on an image surface (no display): a year of statistics, 366 dates x
// 4 series of daily counts and 24 x 4 hourly counts. Building each chart's model (dates, rows, bar widths,
// labels, scale, the local hour rotation), laying it out, and drawing it are measured apart, at a wide and a
// compact window. Run: build/bench/statistics_view
#include <benchmark/benchmark.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tevra/presentation/features/insights/charts/model/statistics_chart_model.h"
#include "ulvi_common/presentation/charts/view/chart_painter.h"

namespace {

using namespace tevra::insights;

constexpr std::int64_t kDayMicros = 86'400'000'000LL;
constexpr std::int64_t kStartMicros = 1'767'225'600'000'000LL;  // 2026-01-01T00:00:00Z

const std::vector<std::string> kAllTypes{"bedExit", "fall", "longTermMissing", "noBedReturn"};

EventHistoryInputs yearOfDays() {
  EventHistoryInputs in;
  in.offeredTypes = kAllTypes;
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
    in.series[s].emplace();
    for (int d = 0; d < 366; ++d)
      (*in.series[s])[ulvi::wire::DateTime{kStartMicros + d * kDayMicros, true}] =
          static_cast<std::int64_t>((d * 37 + static_cast<int>(s) * 11) % (40 - static_cast<int>(s) * 7));
  }
  return in;
}

HoursDistributionInputs yearOfHours() {
  HoursDistributionInputs in;
  in.offeredTypes = kAllTypes;
  in.utcOffsetSeconds = 3600;
  for (std::size_t s = 0; s < kStatisticsSeriesCount; ++s) {
    std::vector<std::int64_t> counts(24);
    for (int h = 0; h < 24; ++h) counts[static_cast<std::size_t>(h)] = 200 + (h * 131 + static_cast<int>(s) * 17) % 900;
    in.series[s] = counts;
  }
  return in;
}

// The plot's size at a window width: the rest of the row beside the axis title, 320 px high (250 compact).
std::pair<int, int> plotSize(double window) {
  return window < 600 ? std::pair{static_cast<int>(window) - 60, 250} : std::pair{static_cast<int>(window) - 160, 320};
}

void BM_EventHistoryModel(benchmark::State& state) {
  const auto in = yearOfDays();
  for (auto _ : state) benchmark::DoNotOptimize(buildEventHistoryChart(in, static_cast<double>(state.range(0))));
}
BENCHMARK(BM_EventHistoryModel)->Arg(1280)->Arg(480)->Unit(benchmark::kMillisecond);

void BM_EventHistoryLayout(benchmark::State& state) {
  const auto chart = buildEventHistoryChart(yearOfDays(), static_cast<double>(state.range(0)));
  const auto [w, h] = plotSize(static_cast<double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(charts::layout(chart.spec, w, h));
}
BENCHMARK(BM_EventHistoryLayout)->Arg(1280)->Arg(480)->Unit(benchmark::kMillisecond);

void BM_EventHistoryDraw(benchmark::State& state) {
  const auto chart = buildEventHistoryChart(yearOfDays(), static_cast<double>(state.range(0)));
  const auto [w, h] = plotSize(static_cast<double>(state.range(0)));
  const auto frame = charts::layout(chart.spec, w, h);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state) charts::paint(cr, frame);
  state.counters["bars"] = static_cast<double>(frame.bars.size());
}
BENCHMARK(BM_EventHistoryDraw)->Arg(1280)->Arg(480)->Unit(benchmark::kMillisecond);

void BM_HoursDistributionModel(benchmark::State& state) {
  const auto in = yearOfHours();
  for (auto _ : state) benchmark::DoNotOptimize(buildHoursDistributionChart(in, static_cast<double>(state.range(0))));
}
BENCHMARK(BM_HoursDistributionModel)->Arg(1280)->Arg(480)->Unit(benchmark::kMicrosecond);

void BM_HoursDistributionLayout(benchmark::State& state) {
  const auto chart = buildHoursDistributionChart(yearOfHours(), static_cast<double>(state.range(0)));
  const auto [w, h] = plotSize(static_cast<double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(charts::layout(chart.spec, w, h));
}
BENCHMARK(BM_HoursDistributionLayout)->Arg(1280)->Arg(480)->Unit(benchmark::kMicrosecond);

void BM_HoursDistributionDraw(benchmark::State& state) {
  const auto chart = buildHoursDistributionChart(yearOfHours(), static_cast<double>(state.range(0)));
  const auto [w, h] = plotSize(static_cast<double>(state.range(0)));
  const auto frame = charts::layout(chart.spec, w, h);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state) charts::paint(cr, frame);
}
BENCHMARK(BM_HoursDistributionDraw)->Arg(1280)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
