/*
 * Turns Wi-Fi scans into legend entries, a default selection and a chart, and holds the state
 * these are worked out from. A refresh hands HistoryFetch two ways to get scans and one way to
 * store them; the stored scans, selection and filter are observables, and the legend and chart are
 * computed from them at each call. A position in the selection decides a line's colour, in the
 * chart and in colorFor alike. Changing the window clears the selection before refreshing, so that
 * the next answer can seed it.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/wifi_history_store.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "base/rx/batch.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::admin::sotra {

using base::async::Task;

namespace {

constexpr double kWifiEmptyPadSeconds = 30.0 * 60;

std::string lowerAscii(std::string s) {
  // The cast matters: std::tolower is undefined for negative char values other than EOF. Letters
  // are handled byte by byte, so UTF-8 letters of several bytes are not folded.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Relies on scans being oldest first, so the last write to lastSignal is the newest. A BSSID seen
// at 40 while in use and later at 55 while not in use ends with count 2, lastSignal 55 and inUse
// true.
std::vector<BssidStats> bssidStats(const std::vector<WifiScan>& scans) {
  std::vector<BssidStats> out;
  std::map<std::string, std::size_t> index;
  for (const auto& scan : scans)
    for (const auto& [bssid, ap] : scan.aps) {
      // The index offered is the slot a new entry would take; for a known BSSID emplace keeps the
      // old slot. The reference below is taken after push_back, which may move the vector's
      // elements.
      auto [it, fresh] = index.emplace(bssid, out.size());
      if (fresh) out.push_back(BssidStats{bssid, ap.ssid, 0, 0, false});
      auto& e = out[it->second];
      ++e.count;
      e.lastSignal = ap.signal;
      e.inUse = e.inUse || ap.inUse;
      // An entry first seen without a name takes the first non-empty SSID; a different name seen
      // later does not replace it.
      if (e.ssid.empty() && !ap.ssid.empty()) e.ssid = ap.ssid;
    }
  // The stable sort is what keeps equal counts in order of first sighting.
  std::stable_sort(out.begin(), out.end(), [](const BssidStats& a, const BssidStats& b) { return a.count > b.count; });
  return out;
}

std::vector<std::string> seedSelection(const std::vector<WifiScan>& scans) {
  std::vector<std::string> out;
  for (const auto& e : bssidStats(scans)) {
    if (out.size() == 5) break;
    out.push_back(e.bssid);
  }
  return out;
}

// Matches the SSID and not the BSSID, so entries without a name are listed only while the filter
// is empty.
std::vector<BssidStats> filterStats(const std::vector<BssidStats>& stats, const std::string& filter) {
  if (filter.empty()) return stats;
  const std::string needle = lowerAscii(filter);
  std::vector<BssidStats> out;
  for (const auto& e : stats)
    if (lowerAscii(e.ssid).find(needle) != std::string::npos) out.push_back(e);
  return out;
}

charts::Color wifiColor(std::size_t position) {
  static const std::uint32_t palette[] = {0x2D6CDF, 0x4CB3B3, 0xE07B53, 0xB23A48, 0x8C5C9E,
                                          0xD4A017, 0x3B7D3A, 0xDA70D6, 0x1F77B4, 0x8C564B};
  // Colours repeat after ten positions: position 12 gets the colour of position 2.
  return charts::Color::hex(palette[position % 10]);
}

std::string utcHourLabel(double seconds) {
  // Converts to whole seconds first, then to microseconds: 32400 becomes 32,400,000,000 and prints
  // "1/1 09h". Minutes are dropped.
  const auto t = ulvi::wire::civilTimeOf(ulvi::wire::DateTime{static_cast<std::int64_t>(seconds) * 1'000'000, true});
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d %02dh", t.month, t.day, t.hour);
  return buf;
}

charts::ChartSpec buildWifiChart(const std::vector<WifiScan>& scans, const std::vector<std::string>& selection) {
  charts::ChartSpec spec;
  const double x0 = scans.empty() ? 0 : static_cast<double>(scans.front().atSeconds);
  const double x1 = scans.empty() ? 0 : static_cast<double>(scans.back().atSeconds);
  // The same pad goes to drawnRange and to the spec, so the step, a fifth of the range, is worked
  // out with the padding the chart is given. Without scans both ends are 0.
  const auto [lo, hi] = charts::drawnRange(x0, x1, kWifiEmptyPadSeconds);
  spec.x = charts::Axis{x0, x1, (hi - lo) / 5, utcHourLabel, 22};
  spec.y = charts::Axis{0, 100, 25, [](double v) { return std::to_string(static_cast<int>(v)); }, 30};
  spec.emptyRangePad = kWifiEmptyPadSeconds;
  spec.grid = true;
  spec.frame.left = spec.frame.bottom = true;
  for (std::size_t p = 0; p < selection.size(); ++p) {
    charts::LineSeries line{wifiColor(p), {}, 1.5, charts::Curve::straight, {}};
    for (const auto& scan : scans)
      if (const auto it = scan.aps.find(selection[p]); it != scan.aps.end())
        line.points.push_back({static_cast<double>(scan.atSeconds), static_cast<double>(it->second.signal)});
    // A BSSID no scan saw keeps its place (an empty line), so the others keep their colours.
    spec.lines.push_back(std::move(line));
  }
  return spec;
}

const std::vector<HistoryWindow>& WifiHistoryStore::windows() {
  static const std::vector<HistoryWindow> w{{60, "sotra.sensors.history.window.60"},
                                            {360, "sotra.sensors.history.window.360"},
                                            {1440, "sotra.sensors.history.window.1440"},
                                            {4320, "sotra.sensors.history.window.4320"},
                                            {10080, "sotra.sensors.history.window.10080"}};
  return w;
}

// The constructor is private, so std::make_shared cannot be used. The store must be owned by a
// shared_ptr because refresh and setWindow call shared_from_this.
std::shared_ptr<WifiHistoryStore> WifiHistoryStore::create(HistoryServices services) {
  return std::shared_ptr<WifiHistoryStore>(new WifiHistoryStore(std::move(services)));
}

WifiHistoryStore::WifiHistoryStore(HistoryServices services)
    : fetch_(std::move(services), "_WifiSignalHistoryViewState") {}
WifiHistoryStore::~WifiHistoryStore() = default;

std::vector<BssidStats> WifiHistoryStore::listed() const { return filterStats(bssidStats(scans()), filter()); }

std::optional<charts::Color> WifiHistoryStore::colorFor(const std::string& bssid) const {
  const auto& sel = selection();
  const auto it = std::find(sel.begin(), sel.end(), bssid);
  if (it == sel.end()) return std::nullopt;
  return wifiColor(static_cast<std::size_t>(it - sel.begin()));
}

charts::ChartSpec WifiHistoryStore::chart() const { return buildWifiChart(scans(), selection()); }

Task<void> WifiHistoryStore::refresh() {
  // Keeps the store alive across the wait, since the apply step captures a plain this.
  auto self = shared_from_this();
  HistoryFetch::Steps<std::vector<WifiScan>> steps;
  steps.viaBluetooth = [](const std::string& output) { return parseNetlogWifi(output); };
  steps.viaServer = [](std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> client, std::string routeId,
                       std::int64_t since) -> Task<std::vector<WifiScan>> {
    ulvicore::WifiHistoryRequest body;
    body.sinceUtc = ulvi::wire::DateTime{since, true};
    body.maxEntries = 500;
    auto call = client->roomRoomOidWifiHistoryPost(std::move(routeId), std::move(body));
    auto answer = co_await call;
    // The exception carries the failure to HistoryFetch. A successful answer without data counts
    // as an empty history instead.
    if (!answer.isSuccessful())
      throw std::runtime_error(answer.error.value_or("HTTP " + std::to_string(answer.statusCode())));
    if (!answer.body || !answer.body->data) co_return std::vector<WifiScan>{};
    co_return wifiFromServer(*answer.body->data);
  };
  steps.apply = [this](std::vector<WifiScan> scans) {
    base::rx::runInAction("_WifiSignalHistoryViewState._applyScans", [&] {
      // Seeding must come before the move, which empties scans. A selection that is not empty is
      // kept, even when the new scans lack some of its BSSIDs.
      if (selection_.peek().empty()) selection_.set(seedSelection(scans));
      scans_.set(std::move(scans));
    });
  };
  auto running = fetch_.refreshWifi(window_.peek(), std::move(steps));
  co_await running;
}

Task<void> WifiHistoryStore::setWindow(int minutes) {
  auto self = shared_from_this();
  if (fetch_.disposed()) co_return;
  // One action changes both values, so observers do not see the new window with the old selection.
  // The old scans stay until a new answer is applied.
  base::rx::runInAction("_WifiSignalHistoryViewState._setWindow", [&] {
    window_.set(minutes);
    selection_.set({});
  });
  auto running = refresh();
  co_await running;
}

// Removing an entry moves the later ones up a colour: with A, B, C selected, removing A gives B
// the first colour. Selecting A again puts it last.
void WifiHistoryStore::toggle(const std::string& bssid) {
  auto sel = selection_.peek();
  if (const auto it = std::find(sel.begin(), sel.end(), bssid); it != sel.end())
    sel.erase(it);
  else
    sel.push_back(bssid);
  selection_.set(std::move(sel));
}

void WifiHistoryStore::setFilter(std::string text) { filter_.set(std::move(text)); }

void WifiHistoryStore::dispose() { fetch_.dispose(); }

}  // namespace tevra::admin::sotra
