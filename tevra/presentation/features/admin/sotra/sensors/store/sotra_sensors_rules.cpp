/*
 * Turns the organization's rooms into plain facts and decides from them what the sensors screen
 * shows. careUnitInputs reads the observable rooms into SensorFacts, groupSensors filters and
 * orders these into sections, and the smaller functions pick the texts and states of a single row
 * or cell. Only the two functions that read observables depend on live objects. The rest work on
 * the values passed in and keep no state, so the same input gives the same answer.
 */
#include "tevra/presentation/features/admin/sotra/sensors/store/sotra_sensors_rules.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/models/sensor_panel_rules.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::admin::sotra::sensors {
namespace {

constexpr const char* kDash = "—";
constexpr const char* kUnkown = "unkown";  // the domain model's placeholder, spelled so

// Works byte by byte. The unsigned char parameter matters: tolower is undefined for a negative
// char, which UTF-8 bytes above 127 can be.
std::string lowerText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool liveText(const std::string& value) { return !value.empty() && value != kUnkown && value != "unknown"; }

// Presence decides, not content: a present but empty label gives an empty key, which sorts first,
// and does not fall through to the host name.
std::string matrixSortKey(const SensorEntry& entry) {
  if (entry.facts.label) return lowerText(*entry.facts.label);
  if (entry.facts.hostname) return lowerText(*entry.facts.hostname);
  return std::string();
}

}  // namespace

SensorFilter sensorFilterFromQuery(std::string_view value) {
  if (value == "online") return SensorFilter::online;
  if (value == "offline") return SensorFilter::offline;
  if (value == "configured") return SensorFilter::configured;
  return SensorFilter::all;
}

std::string sensorFilterName(SensorFilter filter) {
  switch (filter) {
    case SensorFilter::online:
      return "_SensorFilter.online";
    case SensorFilter::offline:
      return "_SensorFilter.offline";
    case SensorFilter::configured:
      return "_SensorFilter.configured";
    // Leaves the switch for the return below it, which also answers for a value outside the
    // enumeration.
    case SensorFilter::all:
      break;
  }
  return "_SensorFilter.all";
}

const char* sensorFilterLabelKey(SensorFilter filter) {
  switch (filter) {
    case SensorFilter::online:
      return "sotra.overview.sensors.online";
    case SensorFilter::offline:
      return "sotra.overview.sensors.offline";
    case SensorFilter::configured:
      return "sotra.overview.sensors.configured";
    case SensorFilter::all:
      break;
  }
  return "sotra.sensors.filter.all";
}

SensorFacts SensorFacts::of(const ulvi::ObservableRoom& room) {
  SensorFacts f;
  f.oid = room.oid();
  f.label = room.label();
  f.hostname = room.hostname();
  f.serial = room.serial();
  f.isOnline = room.isOnline();
  f.wlanIp = room.wlan_ip();
  f.lanIp = room.lan_ip();
  f.lanMac = room.lan_mac();
  f.wlanMac = room.wlan_mac();
  f.defaultRoutingDevice = room.defaultRoutingDevice();
  return f;
}

bool passesFilter(SensorFilter filter, const SensorFacts& sensor) {
  switch (filter) {
    // An absent value or a 0 passes neither this case nor the offline one, so such a sensor
    // appears under neither filter.
    case SensorFilter::online:
      return sensor.isOnline && *sensor.isOnline == 1;
    case SensorFilter::offline:
      return sensor.isOnline && *sensor.isOnline == -1;
    case SensorFilter::configured:
      return sensor.wlanIp != kUnkown;
    case SensorFilter::all:
      break;
  }
  return true;
}

SensorSections groupSensors(const std::vector<CareUnitInput>& careUnits, SensorFilter filter) {
  SensorSections out;
  const char* emptyKey = filter == SensorFilter::all ? "sotra.sensors.empty" : "sotra.sensors.empty_filtered";
  SensorSection stock{kStockSectionKey,
                      "sotra.sensors.section.stock",
                      true,
                      {},
                      filter == SensorFilter::all ? "sotra.sensors.stock.empty" : "sotra.sensors.empty_filtered"};
  // Kept apart from the sensor list, because a stock care unit whose sensors were all filtered out
  // still gets its section, with the empty text, as long as another care unit exists.
  bool hasStock = false;
  std::vector<std::pair<std::string, SensorSection>> others;
  for (const auto& unit : careUnits) {
    std::vector<SensorEntry> passing;
    for (const auto& s : unit.sensors)
      if (passesFilter(filter, s.facts)) passing.push_back(s);
    // Has to come before the stock branch: "_To Install" starts with an underscore and so is
    // stock-like itself, and the continue there would skip it. The first match wins, since
    // toInstallId is set from then on.
    if (!out.toInstallId && unit.label && *unit.label == kToInstallLabel) {
      out.toInstall = unit.roomset;
      out.toInstallId = unit.id;
      out.toInstallLabel = unit.label;
    }
    if (isStockLikeLabel(unit.label)) {
      hasStock = true;
      // Sensors of several stock care units are joined in input order and are not sorted here.
      for (auto& s : passing) stock.sensors.push_back(std::move(s));
      continue;
    }
    // The lower-case label travels beside the section as its sort key. An absent label sorts as
    // empty text, thus first, although its title is the dash.
    others.emplace_back(lowerText(unit.label.value_or(std::string())),
                        SensorSection{unit.id, unit.label.value_or(kDash), false, std::move(passing), emptyKey});
  }
  // Stable, so labels that differ only in case, such as "ICU" and "icu", keep their input order.
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Counts care units, not their sensors: one ordinary care unit without a passing sensor already
  // makes this false, while a lone stock care unit without one leaves it true. The early return
  // drops the sections but keeps the toInstall fields found above.
  out.empty = stock.sensors.empty() && others.empty();
  if (out.empty) return out;
  if (hasStock) out.sections.push_back(std::move(stock));
  for (auto& [key, section] : others) out.sections.push_back(std::move(section));
  return out;
}

std::vector<CareUnitInput> careUnitInputs(const std::vector<std::shared_ptr<ulvi::ObservableRoomset>>& roomsets) {
  std::vector<CareUnitInput> out;
  out.reserve(roomsets.size());
  for (const auto& rs : roomsets) {
    if (!rs) continue;
    CareUnitInput unit;
    unit.roomset = rs;
    unit.label = rs->label();
    unit.id = rs->roomsetOid().value_or(std::string());
    // A care unit without a room list is still added below, with no sensors, so that it gets its
    // section.
    if (const auto rooms = rs->rooms()) {
      for (const auto& room : rooms->items()) {
        if (!room) continue;
        unit.sensors.push_back(SensorEntry{room, SensorFacts::of(*room)});
      }
    }
    out.push_back(std::move(unit));
  }
  return out;
}

bool isLive(const std::optional<std::string>& value) { return value && liveText(*value); }

std::string liveOrDash(const std::optional<std::string>& value) { return isLive(value) ? *value : kDash; }

// Searching backwards from position 0 tests the prefix only: "wlan0" and "WLP2s0" match, "eth0"
// and an empty device do not.
bool routesOverWifi(const SensorFacts& sensor) { return lowerText(sensor.defaultRoutingDevice).rfind("wl", 0) == 0; }

// For device "eth0" the LAN address is tried first. If it is "unkown" and the Wi-Fi address is
// live, the Wi-Fi address is returned, so the result does not tell which interface routes.
std::string ipAddressOf(const SensorFacts& sensor) {
  const bool wifi = routesOverWifi(sensor);
  const std::string& routed = wifi ? sensor.wlanIp : sensor.lanIp;
  const std::string& other = wifi ? sensor.lanIp : sensor.wlanIp;
  if (liveText(routed)) return routed;
  if (liveText(other)) return other;
  return kDash;
}

OnlineState onlineStateOf(const SensorFacts& sensor) {
  if (sensor.isOnline && *sensor.isOnline == 1) return OnlineState::online;
  if (sensor.isOnline && *sensor.isOnline == -1) return OnlineState::offline;
  // Reached for an absent value and for numbers other than 1 and -1, such as 0.
  return OnlineState::unknown;
}

// Only presence is checked here, not isLive, so a present label is returned as it stands.
std::string roomNameOf(const SensorFacts& sensor) {
  if (sensor.label) return *sensor.label;
  if (sensor.hostname) return *sensor.hostname;
  return kDash;
}

std::vector<SensorEntry> sortedForMatrix(std::vector<SensorEntry> sensors) {
  // Entries with equal keys keep the order they came in, so rows do not swap places between
  // rebuilds.
  std::stable_sort(sensors.begin(), sensors.end(),
                   [](const SensorEntry& a, const SensorEntry& b) { return matrixSortKey(a) < matrixSortKey(b); });
  return sensors;
}

std::vector<ulvi::WifiConfiguration> sortedConfigurations(std::vector<ulvi::WifiConfiguration> configurations) {
  std::stable_sort(configurations.begin(), configurations.end(),
                   [](const auto& a, const auto& b) { return lowerText(a.name) < lowerText(b.name); });
  return configurations;
}

// Takes one pass over the configuration's implementations and keeps a pointer to the newest for
// this room. With date 10 and status 4, then date 20 and status 3, the second wins and the cell is
// installed; in the reverse order the result is the same.
CellDecision decideCell(const std::optional<std::string>& roomOid, const std::string& configurationId,
                        const std::vector<ulvi::CustomizationStatus>& statuses) {
  const auto status = std::find_if(statuses.begin(), statuses.end(),
                                   [&](const ulvi::CustomizationStatus& s) { return s.oid == configurationId; });
  // The empty braces give the default decision: deploy, with no implementation identifier.
  if (status == statuses.end() || !roomOid || !status->implementations) return {};
  const ulvi::CustomizationInstallationRequestImplementation* newest = nullptr;
  for (const auto& impl : *status->implementations) {
    if (!impl.roomId || *impl.roomId != *roomOid) continue;
    if (!newest) {
      newest = &impl;
      continue;
    }
    // An absent date is the oldest possible: a dated one always wins over it.
    const bool newer = impl.lastStatusChange &&
                       (!newest->lastStatusChange || impl.lastStatusChange->micros > newest->lastStatusChange->micros);
    // The comparison is strict, so on equal dates, or when neither has one, the earlier element
    // stays. For the dates none, 10, 10 the second element is the result.
    if (newer) newest = &impl;
  }
  if (!newest) return {};
  if (newest->status == 3) return {CellDecision::Kind::installed, newest->id};
  if (newest->status == 4) return {CellDecision::Kind::failed, newest->id};
  return {CellDecision::Kind::requested, newest->id};
}

// An absent room gives "_c1" for configuration "c1". MatrixSectionState::deploy marks a running
// cell with this key, so a question to deploying() has to use the same one.
std::string deployKey(const std::optional<std::string>& roomOid, const std::string& configurationId) {
  return roomOid.value_or(std::string()) + "_" + configurationId;
}

}  // namespace tevra::admin::sotra::sensors
