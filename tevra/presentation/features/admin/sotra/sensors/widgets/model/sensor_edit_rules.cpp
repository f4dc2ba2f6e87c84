/*
 * Decides what the sensor edit panel shows for a room: its networks, history, signal bar and
 * action tiles, and whether its sensor is among the Bluetooth sightings. SensorValues::fromRoom()
 * copies the observable room into plain values, from which networkEntries() and
 * collectHistoryEvents() work without going back to the room. isBtVisible() and resolveBtAddress()
 * share one search through the sightings but accept different results. Apart from debug log lines,
 * the functions only compute and return.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>
#include <variant>

#include "tevra/services/discovery/discovered_sensor.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char can have.
std::string lowerCased(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The first sighting that matches the room, by host name (when the room has one) or by matched room oid.
const services::discovery::NearbySensor* firstBtMatch(const std::optional<std::string>& hostname,
                                                      const std::optional<std::string>& oid,
                                                      const services::discovery::NearbySensorList& sensors) {
  // List order decides, not the kind of match: an earlier sighting matched by oid wins over a
  // later one matched by host name.
  for (const auto& s : sensors) {
    if (!s) continue;
    if (hostname && s->bluetoothResult && s->bluetoothResult->hostname == *hostname) return s.get();
    if (oid && s->room) {
      const auto other = s->room->oid();
      if (other && *other == *oid) return s.get();
    }
  }
  return nullptr;
}

}  // namespace

SensorValues SensorValues::fromRoom(const ulvi::ObservableRoom& room) {
  SensorValues v;
  // A missing host name or serial becomes an empty string here, so later code cannot tell the two
  // cases apart.
  v.hostname = room.hostname().value_or("");
  v.serial = room.serial().value_or("");
  v.lanIp = room.lan_ip();
  v.wlanIp = room.wlan_ip();
  v.lteIp = room.lte_ip();
  v.lanMac = room.lan_mac();
  v.wlanMac = room.wlan_mac();
  v.wlanSsid = room.wlan_ssid();
  v.routeDevice = room.defaultRoutingDevice();
  v.lteStatus = room.lte_Status();
  v.isOnline = room.isOnline();
  v.wlanSignal = room.wlan_signal();
  v.wlanChannel = room.wlan_channel();
  v.wlanSecurity = room.wlan_security();
  v.wlanFreq = room.wlan_freq();
  v.wlanRate = room.wlan_rate();
  v.wlanBssid = room.wlan_bssid();
  v.algoVersion = room.algoVersion();
  v.installedAt = room.lastInstalledDate();
  v.orientedAt = room.lastOrientedDate();
  v.calibratedAt = room.lastCalibratedDate();
  v.installedBy = room.lastInstalledByName();
  v.orientedBy = room.lastOrientedByName();
  v.calibratedBy = room.lastCalibratedByName();
  return v;
}

std::string trimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Filters the forms in which "no value" appears: empty, the placeholder word and the all-zero
// address. The comparison is exact and nothing is trimmed.
bool isLiveValue(const std::string& value) { return !value.empty() && value != "unkown" && value != "0.0.0.0"; }

bool isShownMac(const std::string& mac) { return !mac.empty() && mac != "unkown" && mac != "00:00:00:00:00:00"; }

std::optional<std::string> normalizedSerial(const std::string& serial) {
  // Trimming comes first, so a placeholder surrounded by blanks is dropped too, and the caller
  // gets the trimmed serial.
  auto s = trimBlanks(serial);
  if (s.empty() || s == "wtf") return std::nullopt;
  return s;
}

// An empty optional equals no number, so a missing value ends as unknown, as do 0 and anything
// else but 1 and -1.
OnlinePill onlinePill(std::optional<std::int64_t> isOnline) {
  if (isOnline == 1) return OnlinePill::online;
  if (isOnline == -1) return OnlinePill::offline;
  return OnlinePill::unknown;
}

std::vector<NetEntry> networkEntries(const SensorValues& v) {
  // The primary network is found by the route device's name: "eth0" or "enp3s0" marks Ethernet,
  // "wlan0" Wi-Fi, "ppp0" or "wwan0" LTE. An empty device marks none of them.
  const auto route = lowerCased(v.routeDevice);
  std::vector<NetEntry> out;
  if (isLiveValue(v.lanIp)) {
    NetEntry e;
    e.kind = NetKind::ethernet;
    e.ip = v.lanIp;
    e.isPrimary = startsWith(route, "eth") || startsWith(route, "en");
    out.push_back(std::move(e));
  }
  if (isLiveValue(v.wlanIp)) {
    NetEntry e;
    e.kind = NetKind::wifi;
    if (isLiveValue(v.wlanSsid)) e.ssid = v.wlanSsid;
    e.ip = v.wlanIp;
    // Only an online sensor passes its signal on; otherwise the entry keeps its default.
    if (v.isOnline == 1) e.signal = v.wlanSignal;
    e.bssid = v.wlanBssid;
    e.security = v.wlanSecurity;
    e.channel = v.wlanChannel;
    e.freq = v.wlanFreq;
    e.rate = v.wlanRate;
    e.isPrimary = startsWith(route, "wl");
    out.push_back(std::move(e));
  }
  // A connected modem gets an entry even without a live address; its `ip` then carries the status
  // text instead.
  if (isLiveValue(v.lteIp) || lowerCased(v.lteStatus) == "connected") {
    NetEntry e;
    e.kind = NetKind::lte;
    e.ip = isLiveValue(v.lteIp) ? v.lteIp : v.lteStatus;
    e.isPrimary = startsWith(route, "ppp") || route.find("wwan") != std::string::npos;
    out.push_back(std::move(e));
  }
  return out;
}

std::string wifiSpecs(const NetEntry& e) {
  std::vector<std::string> parts;
  if (e.security && !e.security->empty()) parts.push_back(*e.security);
  if (e.channel) parts.push_back("ch" + std::to_string(*e.channel));
  if (e.freq && !e.freq->empty()) parts.push_back(*e.freq);
  if (e.rate && !e.rate->empty()) parts.push_back(*e.rate);
  std::string out;
  // The separator goes before each part but the first, so absent parts leave no gap: "WPA2",
  // channel 6 and rate "54 Mb/s" without a frequency give "WPA2 · ch6 · 54 Mb/s".
  for (const auto& p : parts) out += (out.empty() ? "" : " · ") + p;
  return out;
}

SignalBar signalBar(std::optional<std::int64_t> signal) {
  // A reading of 1 or less counts as no reading: no bars, grey, and a dash instead of a
  // percentage.
  if (!signal || *signal <= 1) return {0, SignalColour::grey, "–"};
  const auto v = std::clamp<std::int64_t>(*signal, 0, 100);
  SignalBar bar;
  // Bars and colour have separate thresholds: 62 lights three bars but is orange, 70 lights three
  // in teal, and 10 lights none though it is red and reads "10%". Readings above 100 have been cut
  // to 100 by now.
  bar.lit = v >= 80 ? 4 : v >= 60 ? 3 : v >= 40 ? 2 : v >= 20 ? 1 : 0;
  bar.colour = v >= 66 ? SignalColour::teal : v >= 33 ? SignalColour::orange : SignalColour::red;
  bar.text = std::to_string(v) + "%";
  return bar;
}

bool isBtVisible(const std::optional<std::string>& hostname, const std::optional<std::string>& oid,
                 const services::discovery::NearbySensorList& sensors) {
  std::string line =
      "[SensorEditPanel._isBtVisible] room.hostname=" + hostname.value_or("null") + " oid=" + oid.value_or("null");
  std::string btNames, allNames;
  std::size_t btCount = 0;
  for (const auto& s : sensors) {
    if (!s) continue;
    if (s->bluetoothResult) {
      ++btCount;
      btNames += (btNames.empty() ? "" : ",") + s->bluetoothResult->hostname;
    }
    // The name comes from the Bluetooth result if there is one, then from the matched room, else
    // it is "?".
    const std::string name = s->bluetoothResult ? s->bluetoothResult->hostname
                             : s->room          ? s->room->hostname().value_or("?")
                                                : "?";
    allNames += (allNames.empty() ? "" : ",") + name + "(bt=" + (s->bluetoothResult ? "1" : "0") +
                ",room=" + (s->room ? "1" : "0") + ")";
  }
  line += " bt=" + std::to_string(btCount) + " [" + btNames + "] all=" + std::to_string(sensors.size()) + " [" +
          allNames + "]";
  ulvi::Logger::instance().debug(line);
  // An empty host name is treated as none, or it would match a sighting whose own host name is
  // empty.
  const auto* match = firstBtMatch(hostname && !hostname->empty() ? hostname : std::nullopt, oid, sensors);
  if (!match) return false;
  ulvi::Logger::instance().debug("[SensorEditPanel._isBtVisible] MATCH on " +
                                 (match->bluetoothResult ? match->bluetoothResult->hostname : std::string("null")) +
                                 " / " + (match->room ? match->room->oid().value_or("null") : std::string("null")));
  return true;
}

std::optional<std::string> resolveBtAddress(const std::optional<std::string>& hostname,
                                            const std::optional<std::string>& oid,
                                            const services::discovery::NearbySensorList& sensors) {
  // Unlike isBtVisible(), this needs a host name even when the oid alone would find a match.
  if (!hostname) return std::nullopt;
  const auto* match = firstBtMatch(hostname, oid, sensors);
  // A sighting matched by its room's oid may carry no Bluetooth result, and then there is no
  // address to give.
  if (!match || !match->bluetoothResult) return std::nullopt;
  return match->bluetoothResult->macAddress;
}

bool isToInstallLabel(const std::string& label) {
  // Accepts "_to install", "_TO-INSTALL" and "_toinstall", but not "to_install": the leading
  // underscore is required and at most one separator is allowed. Being static, the pattern is
  // compiled once.
  static const std::regex matcher(R"(^_to[\s_-]?install$)", std::regex::icase | std::regex::ECMAScript);
  return std::regex_match(label, matcher);
}

bool isInToInstall(const ulvi::ObservableOrganization* organization, const ulvi::ObservableRoom& room) {
  if (!organization) return false;
  const auto oid = room.oid();
  // Needed before the comparisons below, where an empty oid would equal the empty oid of any
  // listed room.
  if (!oid) return false;
  const auto roomsets = organization->adminRoomsets();
  if (!roomsets) return false;
  for (const auto& roomset : *roomsets) {
    if (!roomset) continue;
    const auto rooms = roomset->rooms();
    if (!rooms) continue;
    for (const auto& r : *rooms) {
      if (!r) continue;
      // The first roomset that lists the room settles the answer; later ones are not looked at.
      if (r->oid() == oid || r->roomOid() == oid) return isToInstallLabel(roomset->label().value_or(""));
    }
  }
  return false;
}

ulvi::HardwareType hardwareTypeOf(const std::string& hostname) { return ulvi::hardwareTypeForHostName(hostname); }

// Steps are powers of 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1572864 gives "1.50 MB".
std::string formatBtBytes(std::int64_t n) {
  char buf[64];
  if (n < 1024) return std::to_string(n) + " B";
  if (n < 1048576) {
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(n) / 1024.0);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(n) / 1048576.0);
  return buf;
}

// `available` decides which tiles can exist, while the inputs choose between variants and attach
// the reason keys. Tiles follow the order of the calls below, not that of `available`.
std::vector<ActionGroup> actionGroups(const ActionInputs& in, const std::vector<ActionId>& available) {
  const auto has = [&](ActionId id) { return std::find(available.begin(), available.end(), id) != available.end(); };
  const std::optional<std::string> notVisible =
      in.btVisible ? std::nullopt : std::optional<std::string>("sotra.sensors.edit.action.bluetooth_logs.not_visible");
  // Set only when both ways to the sensor are missing; either Bluetooth or the server path is
  // enough for these tiles.
  const std::optional<std::string> neitherPath =
      in.btVisible || in.serverPath ? std::nullopt
                                    : std::optional<std::string>("sotra.sensors.edit.action.neither_path.disabled");
  std::vector<ActionGroup> groups;
  const auto add = [&](ActionGroup& g, ActionId id, std::optional<std::string> reason = {}) {
    if (has(id)) g.tiles.push_back({id, std::move(reason)});
  };
  // A group left without tiles is dropped, so no section comes out empty.
  const auto keep = [&](ActionGroup g) {
    if (!g.tiles.empty()) groups.push_back(std::move(g));
  };
  ActionGroup config{"sotra.sensors.edit.section.config", {}};
  add(config, in.toInstall ? ActionId::install : ActionId::move);
  add(config, ActionId::changeConfig);
  add(config, ActionId::swap);
  keep(std::move(config));
  ActionGroup support{"sotra.sensors.edit.section.support", {}};
  add(support, ActionId::orientation);
  add(support, ActionId::supportTicket);
  keep(std::move(support));
  // For other users these actions are left out even when `available` lists them.
  if (in.karvoAdmin) {
    ActionGroup admin{"sotra.sensors.edit.section.admin", {}};
    add(admin, ActionId::swapBySerial);
    add(admin, ActionId::calibrate);
    add(admin, ActionId::pivarShell);
    add(admin, ActionId::nmConnections);
    add(admin, ActionId::btShell, notVisible);
    keep(std::move(admin));
  }
  ActionGroup diagnostics{"sotra.sensors.edit.section.diagnostics", {}};
  add(diagnostics, ActionId::diagnose, notVisible);
  add(diagnostics, ActionId::wifiHistory, neitherPath);
  add(diagnostics, ActionId::sensorHealth, neitherPath);
  add(diagnostics, ActionId::btLogs, notVisible);
  keep(std::move(diagnostics));
  return groups;
}

std::string requestIdentifier(const ulvi::ObservableRoom& room) {
  const auto best = room.getBest();
  if (!best.room) return {};
  // The generic lambda serves whichever record type the variant holds; a record without an oid
  // gives an empty string, as does having no best room.
  return std::visit([](const auto& r) { return r.oid.value_or(""); }, *best.room);
}

bool hasServerPath(const ulvi::ObservableRoom& room) {
  return room.apiInstanceType() == ulvi::ApiType::ulvicore && room.apiInstanceUrl().has_value();
}

std::vector<HistoryEvent> collectHistoryEvents(const SensorValues& v) {
  std::vector<HistoryEvent> events;
  if (v.installedAt) events.push_back({HistoryKind::installed, {}, v.installedAt, v.installedBy, false});
  // The firmware event borrows the installation date, so it is undated when that is missing.
  if (v.algoVersion && !v.algoVersion->empty() && *v.algoVersion != "???")
    events.push_back({HistoryKind::firmware, *v.algoVersion, v.installedAt, std::nullopt, true});
  if (v.orientedAt) events.push_back({HistoryKind::oriented, {}, v.orientedAt, v.orientedBy, false});
  if (v.calibratedAt) events.push_back({HistoryKind::calibrated, {}, v.calibratedAt, v.calibratedBy, false});
  if (v.wlanIp != "unkown") events.push_back({HistoryKind::networkConfigured, {}, std::nullopt, std::nullopt, true});
  // Dated events come first, newest at the top, and undated ones follow: installed at 100,
  // oriented at 300 and an undated network event come out as oriented, installed, network. The
  // stable sort keeps insertion order for ties, so an installation stays ahead of the firmware
  // event sharing its date.
  std::stable_sort(events.begin(), events.end(), [](const HistoryEvent& a, const HistoryEvent& b) {
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    // Both dates are absent here. Answering false makes the two equivalent, as the sort requires,
    // and keeps the next line from reading an empty date.
    if (!a.date) return false;
    return a.date->micros > b.date->micros;
  });
  return events;
}

}  // namespace tevra::admin::sotra
