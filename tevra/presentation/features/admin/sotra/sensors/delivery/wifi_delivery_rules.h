#pragma once

// The decisions behind a sensor's Wi-Fi delivery tools, without GTK: what a room's sensor can be reached by
// (the server when it is online, else Bluetooth when it is seen nearby with an address), which configuration
// it runs (the change panel's preselection and the status block's last-applied row are two different
// questions and stay two functions), the keyfile values the connection actions need, the ages and signals
// the panels show, and the installer chips' looks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tevra/services/discovery/discovered_sensors_store.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"
#include "ulvi_common/domain/usecase/sensor/models/sensor_command_models.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::admin::sotra::delivery {

using Time = std::chrono::system_clock::time_point;
using Translate = std::function<std::string(const std::string& key)>;

// What the delivery tools read of a room, read once (tracked where the caller tracks).
struct RoomFacts {
  std::optional<std::string> oid;
  std::optional<std::string> roomOid;
  std::optional<std::string> hostname;
  std::optional<std::string> label;
  std::optional<std::string> serial;
  std::optional<std::int64_t> isOnline;
  std::string wlanSsid;
  std::optional<std::int64_t> wlanSignal;
  ulvi::ApiType apiType = ulvi::ApiType::unknown;
  std::optional<std::string> apiUrl;

  static RoomFacts of(const ulvi::ObservableRoom& room);
  bool online() const { return isOnline && *isOnline == 1; }
  // The identifier the server's room routes take: roomOid, else oid (none when both are missing or empty).
  std::optional<std::string> routeId() const;
  // The oid the customization records name, none when missing or empty.
  std::optional<std::string> roomId() const;
  // wlan_ssid when it says something (not empty, not the model's "unkown" placeholder).
  std::optional<std::string> knownSsid() const;
  // The label, else the serial, else "—".
  std::string title() const;
};

// ---- reaching the sensor ----

// The Bluetooth address of the room's sensor among the sightings, in their order: a sighting matches on the
// room's host name, else on the room's oid through the sighting's matched room; a match without address is
// passed over.
std::optional<std::string> bluetoothAddressFor(const RoomFacts& room,
                                               const services::discovery::NearbySensorList& sensors);

enum class DeliveryRoute { server, bluetooth, guidance };
struct DeliveryDecision {
  DeliveryRoute route = DeliveryRoute::guidance;
  std::optional<std::string> address;  // with bluetooth
};
// Online wins; else a Bluetooth address; else the guidance.
DeliveryDecision decideDelivery(const RoomFacts& room, const services::discovery::NearbySensorList& sensors);

// ---- what the sensor runs ----

// The change panel's preselection: for the first customization (store order) with a fresh done
// implementation for the room, the first configuration with its oid; none without room id.
std::optional<ulvi::WifiConfiguration> currentAppliedConfig(const std::optional<std::string>& roomId,
                                                            const std::vector<ulvi::CustomizationStatus>& statuses,
                                                            const std::vector<ulvi::WifiConfiguration>& configurations);

struct PendingRow {
  ulvi::CustomizationStatus status;
  ulvi::CustomizationInstallationRequestImplementation implementation;
};
struct LastAppliedRow {
  ulvi::CustomizationStatus status;
  ulvi::CustomizationInstallationRequestImplementation implementation;
};
struct StatusRows {
  std::vector<PendingRow> pending;  // newest first
  std::optional<LastAppliedRow> lastApplied;
  bool empty() const { return pending.empty() && !lastApplied; }
};
// The status block's rows: every pending implementation of the room, and the newest done one over all
// customizations (a strictly later time replaces; on equal times the earlier customization stays).
StatusRows statusRowsFor(const std::optional<std::string>& roomId,
                         const std::vector<ulvi::CustomizationStatus>& statuses);

// The implementation's last change as an instant; none without one.
std::optional<Time> timeOf(const ulvi::CustomizationInstallationRequestImplementation& implementation);

// ---- keyfile values ----
std::optional<std::string> parseTargetSsid(const std::optional<std::string>& data);
std::optional<std::string> parseConnectionId(const std::optional<std::string>& data);
// Target SSID known, current SSID known, equal ignoring case.
bool isOnTarget(const std::optional<std::string>& targetSsid, const std::optional<std::string>& currentSsid);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// ---- texts and figures ----

// "now" under a minute (a time ahead of `now` included), minutes, hours, else days, from the age keys.
std::string formatAge(Time time, Time now, const Translate& translate);
// "—" for none; "just now" under 2 s; "<s>s ago" up to 59 s; "<m>m ago" beyond.
std::string agoLabel(const std::optional<Time>& time, Time now);
// None for none or a negative signal; else the signal within 0..100.
std::optional<std::int64_t> signalAsPercent(std::optional<std::int64_t> signal);
// A signal (above 1) for a card; none at 1 and below.
std::optional<std::int64_t> cardSignal(std::optional<std::int64_t> signal);
// The scanned network with the target SSID (ignoring case) and the strongest signal (none counts as -999;
// the first one stays on equal signals).
std::optional<ulvi::usecase::WifiNetworkInfo> bestMatch(const std::vector<ulvi::usecase::WifiNetworkInfo>& networks,
                                                        const std::string& targetSsid);

enum class SignalTone { good, fair, poor, none };
// Good from 66, fair from 33, poor below; none without a signal.
SignalTone signalTone(const std::optional<std::int64_t>& signal);

// ---- installer chips ----

enum class BtChipTone { stale, scanning, idle };
struct BtChipLook {
  BtChipTone tone = BtChipTone::idle;
  bool spinning = false;
  std::string tooltip;
};
inline constexpr std::chrono::seconds kBtStaleAfter{75};
BtChipLook btChipLook(bool inFlight, std::size_t visible, const std::optional<Time>& startedAt,
                      const std::optional<Time>& finishedAt, Time now);

enum class HotspotChipTone { busy, live, off };
struct HotspotChipLook {
  HotspotChipTone tone = HotspotChipTone::off;
  std::string tooltip;
  bool tappable = true;
};
HotspotChipLook hotspotChipLook(bool up, bool busy, const std::optional<std::string>& lastError);

}  // namespace tevra::admin::sotra::delivery
