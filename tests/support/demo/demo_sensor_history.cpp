/*
 * Computes a sensor's past instead of storing it: each sample depends only on the host name's
 * seed, the instant and, for Wi-Fi, the SSID. A request first gets its instants from historyTimes,
 * then healthAt or apsAt gives the values at each, and the public functions write them in the
 * netlog's or the broker's JSON shape. No state is kept between calls, so within a run the same
 * instant gives the same readings whichever reply it is read through.
 */
#include "tests/support/demo/demo_sensor_history.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

namespace tevra::demo {

using base::json::Json;

namespace {

constexpr std::int64_t kHistoryStepSeconds = 600;  // the broker keeps one entry every 10 min
constexpr int kMaxNetlogScans = 300;

// std::hash promises equal results only within one run of the program, so the series may differ
// under another standard library. The mask keeps 24 bits.
std::uint32_t historySeed(const std::string& hostname) {
  return static_cast<std::uint32_t>(std::hash<std::string>{}(hostname)&0xFFFFFFu);
}

// A repeatable 0..1 value per (seed, slot, salt).
double historyNoise(std::uint32_t seed, std::int64_t slot, int salt) {
  std::uint64_t x =
      seed * 2654435761u ^ static_cast<std::uint64_t>(slot) * 40503u ^ static_cast<std::uint64_t>(salt) * 97u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return static_cast<double>(x % 10000) / 10000.0;
}

// cpu is on a scale of 0 to 400, ram on one of 0 to 100; the probes are in the order of
// kProbeNames.
struct HealthSample {
  double cpu, ram;
  double probes[4];
};
const char* const kProbeNames[4] = {"cpu-thermal", "gpu-thermal", "ddr-thermal", "soc-thermal"};

HealthSample healthAt(std::uint32_t seed, std::int64_t t) {
  // Runs from -1 at midnight UTC to +1 at noon UTC.
  const double day = std::sin(2 * M_PI * static_cast<double>(t % 86400) / 86400.0 - M_PI / 2);  // low at night
  // The noise changes once a minute, while the daily curve follows the second.
  const std::int64_t slot = t / 60;
  HealthSample s{};
  // At midnight 90 - 70 = 20 plus up to 40 of noise, at noon 160 plus up to 40.
  s.cpu = std::clamp(90 + 70 * day + 40 * historyNoise(seed, slot, 1), 0.0, 400.0);
  s.ram = std::clamp(48 + 12 * day + 6 * historyNoise(seed, slot, 2), 0.0, 100.0);
  s.probes[0] = 52 + 8 * day + 3 * historyNoise(seed, slot, 3);
  s.probes[1] = 49 + 6 * day + 3 * historyNoise(seed, slot, 4);
  s.probes[2] = 44 + 4 * day + 2 * historyNoise(seed, slot, 5);
  s.probes[3] = 88 + 9 * day + 4 * historyNoise(seed, slot, 6);  // the one running hot
  return s;
}

struct ApSample {
  std::string bssid, ssid;
  int signal;
  bool inUse;
  int channel;
};

// The dozen access points a scan at `t` may see; those gone at `t` are left out.
std::vector<ApSample> apsAt(std::uint32_t seed, const std::string& ssid, std::int64_t t) {
  // Matches the broker's step of 600 s, so each of its entries draws afresh; netlog scans closer
  // together than that can share a slot and see the same access points.
  const std::int64_t slot = t / 600;
  std::vector<ApSample> out;
  // Half the swing either side of the base, cut to a whole number: base 78 and swing 10 give 73 to
  // 82.
  const auto wave = [&](int salt, double base, double swing) {
    return static_cast<int>(std::clamp(base + swing * (historyNoise(seed, slot, salt) - 0.5), 1.0, 100.0));
  };
  out.push_back({"DE:AD:00:0A:01:01", ssid, wave(10, 78, 10), true, 6});
  out.push_back({"DE:AD:00:0A:01:02", ssid, wave(11, 55, 16), false, 44});
  static const char* const neighbours[] = {"Livebox-7A3C", "Proximus-Home-21", "FreeWifi",
                                           "Bbox-93F1",    "HP-Print-5E",      "SFR_2C88",
                                           "Orange-Guest", "Telenet-0F3B",     "EduSpot"};
  // The first neighbour is dropped when its noise is above 0.95, the ninth already above 0.95 -
  // 0.72 = 0.23. Presence and signal use separate salts, 20 + i and 30 + i.
  for (int i = 0; i < 9; ++i) {
    // Neighbours come and go: the further down the list, the rarer.
    if (historyNoise(seed, slot, 20 + i) > 0.95 - 0.09 * i) continue;
    char bssid[24];
    // The last byte comes from the seed, so sensors differ in their neighbours' addresses; the
    // mask wraps it, 0xFE + 3 giving 01.
    std::snprintf(bssid, sizeof bssid, "DE:AD:00:0B:%02X:%02X", 0x10 + i, (seed + static_cast<unsigned>(i)) & 0xFF);
    out.push_back({bssid, neighbours[i], wave(30 + i, 60 - 5.0 * i, 20), false, 1 + (i * 5) % 11});
  }
  // The access point without an SSID shows up in about six slots out of ten.
  if (historyNoise(seed, slot, 40) > 0.4) out.push_back({"DE:AD:00:0C:00:01", "", wave(41, 22, 10), false, 11});
  return out;
}

std::string historyIsoTime(std::int64_t seconds, int style) {
  // style 0: "Z"; 1: "+02:00" (the same instant two hours ahead on the wall clock); 2: no zone (UTC).
  const std::time_t t = static_cast<std::time_t>(seconds + (style == 1 ? 7200 : 0));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(buf) + (style == 0 ? "Z" : style == 1 ? "+02:00" : "");
}

// Instants are multiples of the step, not offsets from the start, so overlapping requests with one
// step meet the same samples. From 1000 to 2500 by 600, the first is 1599 / 600 * 600 = 1200, then
// 1800 and 2400.
std::vector<std::int64_t> historyTimes(std::int64_t from, std::int64_t to, std::int64_t step, std::size_t cap) {
  std::vector<std::int64_t> out;
  if (step <= 0 || to < from) return out;
  const std::int64_t first = (from + step - 1) / step * step;
  for (std::int64_t t = first; t <= to; t += step) out.push_back(t);
  // Drops the oldest, leaving the newest cap instants in ascending order; a cap of 0 leaves none.
  if (out.size() > cap) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(cap));
  return out;
}

double oneDecimal(double v) { return std::round(v * 10) / 10; }

}  // namespace

std::string demoNetlogReply(const std::string& hostname, const std::string& ssid, int minutes,
                            std::int64_t nowSeconds) {
  const std::uint32_t seed = historySeed(hostname);
  const std::int64_t span = static_cast<std::int64_t>(std::max(1, minutes)) * 60;
  // Two days are 172,800 s, hence a step of 576 s; an hour would give 12 s and is held at 60. As
  // both ends count, 301 instants can fall in the span, and the cap removes the oldest.
  const std::int64_t step = std::max<std::int64_t>(60, span / kMaxNetlogScans);
  Json scans = Json::array();
  int index = 0;
  for (const auto t : historyTimes(nowSeconds - span, nowSeconds, step, kMaxNetlogScans)) {
    const auto h = healthAt(seed, t);
    Json temperature = Json::object();
    for (int p = 0; p < 4; ++p) temperature[kProbeNames[p]] = oneDecimal(h.probes[p]);
    // One probe as the firmware sometimes writes it: a text, and "n/a" when the read failed.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", h.probes[2]);
    // Replaces the number the loop above wrote for this probe. Scans 5, 22, 39 and so on carry
    // "n/a".
    temperature["ddr-thermal"] = index % 17 == 5 ? Json("n/a") : Json(text);
    Json wifi = Json::array();
    for (const auto& ap : apsAt(seed, ssid, t))
      wifi.push_back(
          {{"bssid", ap.bssid}, {"ssid", ap.ssid}, {"chan", ap.channel}, {"signal", ap.signal}, {"in_use", ap.inUse}});
    scans.push_back({{"ts", historyIsoTime(t, index % 3)},
                     {"algo", {{"cpupc", oneDecimal(h.cpu)}, {"rampc", oneDecimal(h.ram)}}},
                     {"temperature", temperature},
                     {"wifi", wifi}});
    ++index;
  }
  return Json{{"error", nullptr}, {"scans", scans}}.dump();
}

Json demoHealthHistory(const std::string& hostname, std::int64_t sinceMicros, std::int64_t nowMicros,
                       std::int64_t maxEntries) {
  const std::uint32_t seed = historySeed(hostname);
  Json entries = Json::array();
  // A negative maxEntries becomes 0 and gives an empty list; the ceiling of 5000 entries covers
  // about 34 days at this step.
  for (const auto t : historyTimes(sinceMicros / 1'000'000, nowMicros / 1'000'000, kHistoryStepSeconds,
                                   static_cast<std::size_t>(std::clamp<std::int64_t>(maxEntries, 0, 5000)))) {
    const auto h = healthAt(seed, t);
    Json temperature = Json::object();
    for (int p = 0; p < 4; ++p) temperature[kProbeNames[p]] = oneDecimal(h.probes[p]);
    entries.push_back({{"date", historyIsoTime(t, 0)},
                       {"cpuPct", oneDecimal(h.cpu)},
                       {"ramPct", oneDecimal(h.ram)},
                       {"temperature", temperature}});
  }
  return Json{{"data", {{"entries", entries}}}, {"status", 200}};
}

Json demoWifiHistory(const std::string& hostname, const std::string& ssid, std::int64_t sinceMicros,
                     std::int64_t nowMicros, std::int64_t maxEntries) {
  const std::uint32_t seed = historySeed(hostname);
  Json entries = Json::array();
  // Same instants as the health history for the same bounds, so the entries of both can be matched
  // by date.
  for (const auto t : historyTimes(sinceMicros / 1'000'000, nowMicros / 1'000'000, kHistoryStepSeconds,
                                   static_cast<std::size_t>(std::clamp<std::int64_t>(maxEntries, 0, 5000)))) {
    Json networks = Json::array();
    for (const auto& ap : apsAt(seed, ssid, t))
      networks.push_back({{"ssid", ap.ssid},
                          {"bssid", ap.bssid},
                          {"signal", ap.signal},
                          {"security", "WPA2"},
                          {"channel", ap.channel},
                          {"inUse", ap.inUse}});
    entries.push_back({{"date", historyIsoTime(t, 0)}, {"networks", networks}});
  }
  return Json{{"data", {{"entries", entries}}}, {"status", 200}};
}

}  // namespace tevra::demo
