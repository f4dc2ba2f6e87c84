#pragma once

// The sensor edit panel's decisions without GTK: its identity and network cards and the history events as
// pure functions of the room's values, the signal bar, the Bluetooth rules, the to-install test, the
// actions section's groups and tiles, and the Bluetooth byte count.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tevra/services/discovery/discovered_sensors_store.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/entity/bash/hardware_type.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::admin::sotra {

// The room's values the panel's cards read, taken once per rebuild.
struct SensorValues {
  std::string hostname, serial, lanIp, wlanIp, lteIp, lanMac, wlanMac, wlanSsid, routeDevice, lteStatus;
  std::optional<std::int64_t> isOnline, wlanSignal, wlanChannel;
  std::optional<std::string> wlanSecurity, wlanFreq, wlanRate, wlanBssid, algoVersion;
  std::optional<ulvi::wire::DateTime> installedAt, orientedAt, calibratedAt;
  std::optional<std::string> installedBy, orientedBy, calibratedBy;

  static SensorValues fromRoom(const ulvi::ObservableRoom& room);
};

// Not empty, not "unkown" (the records' placeholder) and not "0.0.0.0".
bool isLiveValue(const std::string& value);
// A MAC worth showing: live and not all zeros.
bool isShownMac(const std::string& mac);
// The serial with blanks trimmed; none when empty or "wtf".
std::optional<std::string> normalizedSerial(const std::string& serial);
std::string trimBlanks(const std::string& text);

enum class OnlinePill { online, offline, unknown };
OnlinePill onlinePill(std::optional<std::int64_t> isOnline);

enum class NetKind { ethernet, wifi, lte };
struct NetEntry {
  NetKind kind = NetKind::ethernet;
  std::string ssid;  // Wi-Fi only: the live SSID, appended to the title
  std::string ip;    // the address, or the LTE status text without a live address
  std::optional<std::int64_t> signal, channel;
  std::optional<std::string> bssid, security, freq, rate;
  bool isPrimary = false;
  friend bool operator==(const NetEntry&, const NetEntry&) = default;
};
std::vector<NetEntry> networkEntries(const SensorValues& v);
// Security, "ch" + channel, frequency and rate, the known ones joined by " · ".
std::string wifiSpecs(const NetEntry& e);

enum class SignalColour { grey, teal, orange, red };
struct SignalBar {
  int lit = 0;
  SignalColour colour = SignalColour::grey;
  std::string text;  // "NN%" or "–"
  friend bool operator==(const SignalBar&, const SignalBar&) = default;
};
SignalBar signalBar(std::optional<std::int64_t> signal);

// The actions section's visibility: a sighting's host name equals the room's (when it has one), or the
// sighting's matched room has the room's oid. Writes the debug lines.
bool isBtVisible(const std::optional<std::string>& hostname, const std::optional<std::string>& oid,
                 const services::discovery::NearbySensorList& sensors);
// The tools' rule: no host name never resolves; else the first match's Bluetooth MAC.
std::optional<std::string> resolveBtAddress(const std::optional<std::string>& hostname,
                                            const std::optional<std::string>& oid,
                                            const services::discovery::NearbySensorList& sensors);

// `^_to[\s_-]?install$`, any case.
bool isToInstallLabel(const std::string& label);
// Whether the care unit of the organization's administrable ones holding the room is the to-install one.
bool isInToInstall(const ulvi::ObservableOrganization* organization, const ulvi::ObservableRoom& room);

ulvi::HardwareType hardwareTypeOf(const std::string& hostname);

// "n B", "n.n KB", "n.nn MB".
std::string formatBtBytes(std::int64_t n);

// ---- the actions section ----
enum class ActionId {
  move,
  install,
  changeConfig,
  swap,
  orientation,
  supportTicket,
  swapBySerial,
  calibrate,
  pivarShell,
  nmConnections,
  btShell,
  diagnose,
  wifiHistory,
  sensorHealth,
  btLogs
};
struct ActionTile {
  ActionId id;
  std::optional<std::string> disabledReason;  // a key
  friend bool operator==(const ActionTile&, const ActionTile&) = default;
};
struct ActionGroup {
  std::string titleKey;
  std::vector<ActionTile> tiles;
};
struct ActionInputs {
  bool toInstall = false;
  bool karvoAdmin = false;
  bool btVisible = false;
  bool serverPath = false;  // core-server data with a known URL
};
// Only the tiles whose tools exist are listed; `available` says which.
std::vector<ActionGroup> actionGroups(const ActionInputs& in, const std::vector<ActionId>& available);
// The oid of the room's best record, or empty.
std::string requestIdentifier(const ulvi::ObservableRoom& room);
bool hasServerPath(const ulvi::ObservableRoom& room);

// ---- history ----
enum class HistoryKind { installed, firmware, oriented, calibrated, networkConfigured };
struct HistoryEvent {
  HistoryKind kind;
  std::string version;  // firmware only
  std::optional<ulvi::wire::DateTime> date;
  std::optional<std::string> by;
  bool hideDate = false;
};
std::vector<HistoryEvent> collectHistoryEvents(const SensorValues& v);

}  // namespace tevra::admin::sotra
