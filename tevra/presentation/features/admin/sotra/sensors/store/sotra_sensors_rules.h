#pragma once

// The Sotra sensors screen's decisions without GTK: the filter, the grouping of the organization's care units
// into the stock section and one section per other care unit, and what a matrix row or card shows of a sensor
// (its values and, per Wi-Fi configuration, the state of that configuration's delivery to it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"

namespace ulvi {
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace tevra::admin::sotra::sensors {

// ---- filter ----

enum class SensorFilter { all, online, offline, configured };
inline constexpr SensorFilter kSensorFilters[] = {SensorFilter::all, SensorFilter::online, SensorFilter::offline,
                                                  SensorFilter::configured};

// The route's "filter" parameter, compared exactly: "online", "offline", "configured"; anything else is all.
SensorFilter sensorFilterFromQuery(std::string_view value);
// "_SensorFilter.all" ...
std::string sensorFilterName(SensorFilter filter);
// The translation key of the filter's label in the filter bar.
const char* sensorFilterLabelKey(SensorFilter filter);

// What the screen reads of a sensor's room, once (tracked where the caller tracks).
struct SensorFacts {
  std::optional<std::string> oid;
  std::optional<std::string> label;
  std::optional<std::string> hostname;
  std::optional<std::string> serial;
  std::optional<std::int64_t> isOnline;
  std::string wlanIp;
  std::string lanIp;
  std::string lanMac;
  std::string wlanMac;
  std::string defaultRoutingDevice;

  static SensorFacts of(const ulvi::ObservableRoom& room);
  friend bool operator==(const SensorFacts&, const SensorFacts&) = default;
};

// online: isOnline 1; offline: isOnline -1 (absent passes neither); configured: wlan_ip is not the model's
// "unkown" placeholder.
bool passesFilter(SensorFilter filter, const SensorFacts& sensor);

// ---- grouping ----

struct SensorEntry {
  std::shared_ptr<ulvi::ObservableRoom> room;
  SensorFacts facts;
  // The same room read the same: its row shows nothing new.
  friend bool operator==(const SensorEntry&, const SensorEntry&) = default;
};

struct CareUnitInput {
  std::shared_ptr<ulvi::ObservableRoomset> roomset;
  std::string id;  // the care unit's identifier (its section's key)
  std::optional<std::string> label;
  std::vector<SensorEntry> sensors;  // in the care unit's room order
};

struct SensorSection {
  std::string key;    // "stock", or the care unit's identifier
  std::string title;  // already a text, or the translation key of the stock section (see `stock`)
  bool stock = false;
  std::vector<SensorEntry> sensors;
  std::string emptyKey;
  friend bool operator==(const SensorSection&, const SensorSection&) = default;
};

struct SensorSections {
  std::vector<SensorSection> sections;  // the stock section first when a stock-like care unit exists
  // The first care unit labelled "_To Install" exactly: where the add-from-stock dialog adds.
  std::shared_ptr<ulvi::ObservableRoomset> toInstall;
  std::optional<std::string> toInstallId;
  std::optional<std::string> toInstallLabel;
  // Nothing to show: neither stock sensors nor another care unit (the screen shows only its empty text).
  bool empty = true;
};

inline constexpr const char* kToInstallLabel = "_To Install";
inline constexpr const char* kStockSectionKey = "stock";

// Stock-like care units (label "^(_|e2e[-_])", any case) merge into one stock section; the others are ordered
// by label in lower case, an absent label shows "—".
SensorSections groupSensors(const std::vector<CareUnitInput>& careUnits, SensorFilter filter);
// The care units of `adminRoomsets` read into inputs (tracked).
std::vector<CareUnitInput> careUnitInputs(const std::vector<std::shared_ptr<ulvi::ObservableRoomset>>& roomsets);

// ---- matrix values ----

// Present, not empty, and neither "unkown" nor "unknown".
bool isLive(const std::optional<std::string>& value);
// The value when live, else "—".
std::string liveOrDash(const std::optional<std::string>& value);
// The route's device, in lower case, starts with "wl".
bool routesOverWifi(const SensorFacts& sensor);
// The routing interface's address when live, else the other one's, else "—".
std::string ipAddressOf(const SensorFacts& sensor);
enum class OnlineState { online, offline, unknown };
OnlineState onlineStateOf(const SensorFacts& sensor);
// The label, else the host name, else "—".
std::string roomNameOf(const SensorFacts& sensor);
// By label (else host name, else ""), in lower case; a copy.
std::vector<SensorEntry> sortedForMatrix(std::vector<SensorEntry> sensors);
// By name, in lower case; a copy.
std::vector<ulvi::WifiConfiguration> sortedConfigurations(std::vector<ulvi::WifiConfiguration> configurations);

// ---- one configuration on one sensor ----

struct CellDecision {
  enum class Kind { deploy, installed, failed, requested };
  Kind kind = Kind::deploy;
  std::string implementationId;  // failed and requested
  friend bool operator==(const CellDecision&, const CellDecision&) = default;
};

// The first status of the configuration; its implementations for the room; the newest by lastStatusChange
// (an absent date is the oldest) decides: none deploys, 3 installed, 4 failed, any other requested.
CellDecision decideCell(const std::optional<std::string>& roomOid, const std::string& configurationId,
                        const std::vector<ulvi::CustomizationStatus>& statuses);
// The running-deployment key of a cell: the room's oid, "_", the configuration's identifier.
std::string deployKey(const std::optional<std::string>& roomOid, const std::string& configurationId);

}  // namespace tevra::admin::sotra::sensors
