// The sensor history charts per frame on an image surface (no display): seven days of netlog at one sample a
// minute with ten probes (the health dialog's three charts), and 72 h of scans with 50 BSSIDs (the Wi-Fi
// chart with five and with all fifty drawn). Geometry (building the charts and laying them out) and drawing
// are measured apart. Run: build/bench/sensor_charts
#include <benchmark/benchmark.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <cmath>
#include <string>
#include <vector>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/wifi_history_store.h"
#include "ulvi_common/presentation/charts/view/chart_painter.h"

namespace {

using namespace tevra::admin::sotra;

constexpr std::int64_t kStart = 1'714'521'600;  // 2024-05-01T00:00:00Z

std::vector<HealthPoint> weekOfNetlog() {
  std::vector<HealthPoint> out;
  for (int m = 0; m < 7 * 24 * 60; ++m) {
    HealthPoint p;
    p.atMs = (kStart + m * 60LL) * 1000;
    p.cpu = 120 + 80 * std::sin(m / 229.0) + (m * 7919 % 31);
    p.ram = 50 + 10 * std::sin(m / 400.0);
    for (int probe = 0; probe < 10; ++probe)
      p.temperatures["probe-" + std::to_string(probe)] = 45 + probe * 4 + 5 * std::sin((m + probe * 50) / 300.0);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<WifiScan> scans72h() {
  std::vector<WifiScan> out;
  for (int m = 0; m < 72 * 60; m += 2) {
    WifiScan s{kStart + m * 60LL, {}};
    for (int b = 0; b < 50; ++b) {
      if ((m / 30 + b) % 7 == 0) continue;  // neighbours come and go
      char bssid[24];
      std::snprintf(bssid, sizeof bssid, "DE:AD:00:00:%02X:%02X", b / 256, b % 256);
      s.aps[bssid] = ApScan{bssid, "net-" + std::to_string(b % 17),
                            static_cast<int>(40 + 30 * std::sin((m + b * 13) / 90.0)), b == 0};
    }
    out.push_back(std::move(s));
  }
  return out;
}

void BM_HealthGeometry(benchmark::State& state) {
  const auto samples = weekOfNetlog();
  for (auto _ : state) {
    const auto charts = buildHealthCharts(samples, localTimeLabel);
    for (const auto& c : charts) benchmark::DoNotOptimize(charts::layout(c.spec, 868, 160));
  }
}
BENCHMARK(BM_HealthGeometry)->Unit(benchmark::kMillisecond);

// What one animation frame lays out: the three charts, already built.
void BM_HealthLayoutPerFrame(benchmark::State& state) {
  const auto charts = buildHealthCharts(weekOfNetlog(), localTimeLabel);
  for (auto _ : state)
    for (const auto& c : charts) benchmark::DoNotOptimize(charts::layout(c.spec, 868, 160));
}
BENCHMARK(BM_HealthLayoutPerFrame)->Unit(benchmark::kMillisecond);

void BM_HealthDraw(benchmark::State& state) {
  const auto samples = weekOfNetlog();
  const auto charts = buildHealthCharts(samples, localTimeLabel);
  std::vector<charts::Frame> frames;
  for (const auto& c : charts) frames.push_back(charts::layout(c.spec, 868, 160));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 868, 160);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state)
    for (const auto& f : frames) charts::paint(cr, f);
}
BENCHMARK(BM_HealthDraw)->Unit(benchmark::kMillisecond);

void BM_WifiGeometry(benchmark::State& state) {
  const auto scans = scans72h();
  std::vector<std::string> selection;
  for (const auto& e : bssidStats(scans))
    if (static_cast<int>(selection.size()) < state.range(0)) selection.push_back(e.bssid);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bssidStats(scans));
    benchmark::DoNotOptimize(charts::layout(buildWifiChart(scans, selection), 580, 520));
  }
}
BENCHMARK(BM_WifiGeometry)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_WifiDraw(benchmark::State& state) {
  const auto scans = scans72h();
  std::vector<std::string> selection;
  for (const auto& e : bssidStats(scans))
    if (static_cast<int>(selection.size()) < state.range(0)) selection.push_back(e.bssid);
  const auto frame = charts::layout(buildWifiChart(scans, selection), 580, 520);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 580, 520);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state) charts::paint(cr, frame);
}
BENCHMARK(BM_WifiDraw)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
