/*
 * Keeps the samples of the newest health refresh and turns them into the CPU, RAM and temperature
 * charts. refresh hands HistoryFetch one reader per transport and an apply step that stores the
 * result and raises revision_; charts() rebuilds its cached list when that number has moved on.
 * setWindow changes the minutes and then runs refresh. Both coroutines hold a shared pointer to
 * the store while they run, so it must be owned by a shared_ptr, which create provides.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_health_store.h"

#include <chrono>
#include <cmath>
#include <set>

#include "base/i18n/date_format.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"

namespace tevra::admin::sotra {

using base::async::Task;
using charts::Color;

namespace {

constexpr double kHealthEmptyPadMs = 30.0 * 60 * 1000;  // one sample: 30 min either side

// The x labels split the drawn range in five, so samples spanning 10 hours are labelled every 2
// hours. A single sample has x0 equal to x1; taking the padded range from drawnRange keeps the
// step above zero, here 60 / 5 = 12 minutes.
charts::ChartSpec healthSpec(double x0, double x1, double y0, double y1, double yStep, std::string unit,
                             const std::function<std::string(double)>& timeLabel) {
  charts::ChartSpec spec;
  const auto [lo, hi] = charts::drawnRange(x0, x1, kHealthEmptyPadMs);
  spec.x = charts::Axis{x0, x1, (hi - lo) / 5, timeLabel, 24};
  spec.y = charts::Axis{y0, y1, yStep,
                        [unit](double v) { return std::to_string(static_cast<long long>(std::lround(v))) + unit; }, 38};
  spec.emptyRangePad = kHealthEmptyPadMs;
  spec.grid = true;
  return spec;
}

}  // namespace

std::string localTimeLabel(double ms) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(static_cast<std::int64_t>(ms)));
  try {
    return base::i18n::formatDate(at, "dd/MM HH:mm", "en");
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<HealthChart> buildHealthCharts(const std::vector<HealthPoint>& samples,
                                           std::function<std::string(double)> timeLabel) {
  // Takes the first and last sample as the range, so the samples must already be in time order;
  // both readers sort theirs.
  const double x0 = samples.empty() ? 0 : static_cast<double>(samples.front().atMs);
  const double x1 = samples.empty() ? 0 : static_cast<double>(samples.back().atMs);
  std::vector<HealthChart> out;

  HealthChart cpu{"sotra.sensors.health.chart.cpu", healthSpec(x0, x1, 0, 400, 100, "%", timeLabel), {}};
  charts::LineSeries cpuLine{Color::hex(0x4CB3B3), {}, 1.6, charts::Curve::straight, {}};
  HealthChart ram{"sotra.sensors.health.chart.ram", healthSpec(x0, x1, 0, 100, 25, "%", timeLabel), {}};
  charts::LineSeries ramLine{Color::hex(0x2D6CDF), {}, 1.6, charts::Curve::straight, {}};
  std::set<std::string> probes;
  for (const auto& s : samples) {
    const double x = static_cast<double>(s.atMs);
    if (s.cpu) cpuLine.points.push_back({x, *s.cpu});
    if (s.ram) ramLine.points.push_back({x, *s.ram});
    for (const auto& [name, _] : s.temperatures) probes.insert(name);
  }
  // A series with no value at all is left out, but its chart is still returned, with axes and no
  // line.
  if (!cpuLine.points.empty()) cpu.spec.lines.push_back(std::move(cpuLine));
  if (!ramLine.points.empty()) ram.spec.lines.push_back(std::move(ramLine));

  static const std::uint32_t palette[] = {0x4CB3B3, 0x2D6CDF, 0xEF6C00, 0xD32F2F, 0x6A1B9A};
  HealthChart temp{"sotra.sensors.health.chart.temperature", healthSpec(x0, x1, 30, 110, 20, " °C", timeLabel), {}};
  std::size_t i = 0;
  // The set is sorted, so colours follow the probes' names and not their order of arrival; a sixth
  // probe gets the first colour again.
  for (const auto& name : probes) {
    charts::LineSeries line{Color::hex(palette[i++ % 5]), {}, 1.6, charts::Curve::straight, {}};
    line.label = name;
    for (const auto& s : samples)
      if (const auto it = s.temperatures.find(name); it != s.temperatures.end())
        line.points.push_back({static_cast<double>(s.atMs), it->second});
    temp.legend.emplace_back(line.color, name);
    temp.spec.lines.push_back(std::move(line));
  }
  out.push_back(std::move(cpu));
  out.push_back(std::move(ram));
  out.push_back(std::move(temp));
  return out;
}

const std::vector<HistoryWindow>& SensorHealthStore::windows() {
  static const std::vector<HistoryWindow> w{{360, "sotra.sensors.history.window.360"},
                                            {1440, "sotra.sensors.history.window.1440"},
                                            {2880, "sotra.sensors.history.window.2880"},
                                            {4320, "sotra.sensors.history.window.4320"},
                                            {10080, "sotra.sensors.history.window.10080"}};
  return w;
}

std::shared_ptr<SensorHealthStore> SensorHealthStore::create(HistoryServices services) {
  return std::shared_ptr<SensorHealthStore>(new SensorHealthStore(std::move(services)));
}

SensorHealthStore::SensorHealthStore(HistoryServices services)
    : fetch_(std::move(services), "_SensorHealthModalState") {}
SensorHealthStore::~SensorHealthStore() = default;

const std::vector<HealthChart>& SensorHealthStore::charts() const {
  const auto& current = samples();  // read first: a reader follows the samples
  // chartsRevision_ starts at -1 and revision_ at 0, so the first call builds too, even without
  // samples. A rebuild overwrites charts_, so references into the old list must not be kept across
  // a refresh.
  if (chartsRevision_ != revision_) {
    charts_ = buildHealthCharts(current, localTimeLabel);
    chartsRevision_ = revision_;
  }
  return charts_;
}

Task<void> SensorHealthStore::refresh() {
  auto self = shared_from_this();
  HistoryFetch::Steps<std::vector<HealthPoint>> steps;
  steps.viaBluetooth = [](const std::string& output) { return parseNetlogHealth(output); };
  steps.viaServer = [](std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> client, std::string routeId,
                       std::int64_t since) -> Task<std::vector<HealthPoint>> {
    ulvicore::HealthHistoryRequest body;
    body.sinceUtc = ulvi::wire::DateTime{since, true};
    body.maxEntries = 500;
    auto call = client->roomRoomOidHealthHistoryPost(std::move(routeId), std::move(body));
    auto answer = co_await call;
    // The exception ends up in HistoryFetch::run, which keeps its text: the answer's own, or for
    // example "HTTP 503" when it has none.
    if (!answer.isSuccessful())
      throw std::runtime_error(answer.error.value_or("HTTP " + std::to_string(answer.statusCode())));
    // Success without data counts as an empty history and replaces the older samples; it is not an
    // error.
    if (!answer.body || !answer.body->data) co_return std::vector<HealthPoint>{};
    co_return healthFromServer(*answer.body->data);
  };
  steps.apply = [this](std::vector<HealthPoint> samples) {
    // Raised before the set, because a reader woken by samples_ may call charts() at once and
    // would otherwise get the cached list of the earlier samples.
    ++revision_;
    samples_.set(std::move(samples));
  };
  auto running = fetch_.refreshHealth(window_.peek(), std::move(steps));
  co_await running;
}

Task<void> SensorHealthStore::setWindow(int minutes) {
  auto self = shared_from_this();
  if (fetch_.disposed()) co_return;
  // Set first, since refresh reads the window when it starts. A refresh still under way is
  // outdated by the new one through the generation count in HistoryFetch.
  window_.set(minutes);
  auto running = refresh();
  co_await running;
}

void SensorHealthStore::dispose() { fetch_.dispose(); }

}  // namespace tevra::admin::sotra
