#pragma once

// DiscoveredSensorsStore: every sensor a discovery source has found around the machine, one entry per sensor
// id (its room and up to three sightings), and the latest Bluetooth signal strength per address. A reactive
// store: each action is one batch, and the lists are computed values over the insertion-ordered map, so they
// keep the order in which entries were first added. The sensor discovery service owns the one instance; the
// sources write to it, everyone else reads it.
//
// After initialize, a 5 s watch compares the fleet store's current organization with the one the store last
// refreshed for; on a change the store empties itself, since its sightings and rooms belonged to the
// previous organization. The sources then refill it (the fleet source at its next pass). When no organization
// is current any more (a logout), the entries drop their rooms and API sightings and keep the machine's own
// (mDNS, Bluetooth); the next session's first organization keeps those.
//
// The members over the technical ("_") roomsets compute nothing: the organization's roomset list they would
// read leaves those roomsets out, and nothing reads them. They are kept, empty, for callers and the debug
// tree; so is the SSID map, which nothing fills.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "tevra/services/discovery/discovered_sensor.h"

namespace ulvi {
class CurrentOrganizationInterface;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::services::discovery {

using NearbySensorPtr = std::shared_ptr<const NearbySensor>;
using NearbySensorList = std::vector<NearbySensorPtr>;

// Placeholder of a Wi-Fi network seen by sensors; nothing produces one yet.
struct ConsolidatedSsidInfo {
  std::string ssid;
  bool operator==(const ConsolidatedSsidInfo&) const = default;
};

class DiscoveredSensorsStore {
 public:
  struct Services {
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
    // Where initialize finds the fleet store; default: ServiceLocator::current() at initialize.
    ulvi::di::ServiceLocator* locator = nullptr;
  };

  DiscoveredSensorsStore();
  explicit DiscoveredSensorsStore(Services services);
  DiscoveredSensorsStore(const DiscoveredSensorsStore&) = delete;
  DiscoveredSensorsStore& operator=(const DiscoveredSensorsStore&) = delete;

  // ---- actions ----
  // Merges `sensor` into the entry under `id`: each present field of `sensor` replaces, the others stay.
  void addOrUpdateSensor(const std::string& id, const NearbySensor& sensor);
  void removeSensor(const std::string& id);
  // Ignored for an empty address; the key is the address in upper case.
  void recordRssi(const std::string& address, std::int64_t rssi);
  // Finds the fleet store and starts the 5 s organization watch; a repeated call keeps the first watch.
  // Never throws.
  base::async::Task<void> initialize();

  // ---- reads (tracked) ----
  NearbySensorPtr getSensorById(const std::string& id) const;
  // The entry ids in map order.
  std::vector<std::string> sensorIds() const { return sensorsMap_.keys(); }
  std::string currentOrganizationId() const { return currentOrganizationId_.get(); }
  NearbySensorList allSensors() const { return allSensors_.get(); }
  NearbySensorList bluetoothSensors() const { return bluetoothSensors_.get(); }
  NearbySensorList mdnsSensors() const { return mdnsSensors_.get(); }
  NearbySensorList apiSensors() const { return apiSensors_.get(); }
  std::size_t totalSensorsCount() const { return sensorsMap_.size(); }
  const base::rx::ObservableMap<std::string, RssiSample>& rssiByAddress() const { return rssiByAddress_; }

  // Over the technical roomsets: always empty (see the top of this file).
  NearbySensorList filteredSensors() const { return {}; }
  NearbySensorList onlineSensors() const { return {}; }
  bool hasSensors() const { return false; }
  std::size_t filteredSensorsCount() const { return 0; }
  NearbySensorList configurableSensors() const { return {}; }
  std::size_t configurableSensorsCount() const { return 0; }
  std::vector<ConsolidatedSsidInfo> allSsids() const { return ssidMap_.values(); }
  std::vector<ConsolidatedSsidInfo> reactiveSsids() const { return ssidMap_.values(); }
  std::size_t totalSsidsCount() const { return ssidMap_.size(); }

  // Every computed value by name, for diagnostics.
  std::string toString() const;

 private:
  void onWatchTick();
  // The rooms and API sightings of the organization that went (its rooms, held by the entries, would outlive the
  // session); the machine's own sightings (mDNS, Bluetooth) stay, as their sources report a sensor only once.
  void _forgetOrganization();
  base::async::Task<void> _refreshSensorsFromFleet();
  NearbySensorList select(const std::optional<DiscoveredSensor> NearbySensor::*slot) const;

  base::async::Scheduler* scheduler_;
  ulvi::di::ServiceLocator* locator_;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleetStore_;
  base::async::TimerHandle watch_;

  base::rx::ObservableMap<std::string, NearbySensorPtr> sensorsMap_{"_DiscoveredSensorsStore._sensorsMap"};
  base::rx::ObservableMap<std::string, RssiSample> rssiByAddress_{"_DiscoveredSensorsStore._rssiByAddress"};
  base::rx::Observable<std::string> currentOrganizationId_{"", "_DiscoveredSensorsStore._currentOrganizationId"};
  base::rx::ObservableMap<std::string, ConsolidatedSsidInfo> ssidMap_{"_DiscoveredSensorsStore._ssidMap"};

  base::rx::Computed<NearbySensorList> allSensors_;
  base::rx::Computed<NearbySensorList> bluetoothSensors_;
  base::rx::Computed<NearbySensorList> mdnsSensors_;
  base::rx::Computed<NearbySensorList> apiSensors_;
};

}  // namespace tevra::services::discovery
