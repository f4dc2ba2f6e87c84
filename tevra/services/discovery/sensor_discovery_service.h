#pragma once

// SensorDiscoveryService: the one entry point to sensor discovery. It owns the nearby sensors store and the
// fleet source, drives the mDNS and Bluetooth sources through SensorDiscoverySource, switches each source on
// and off, and turns every new or lost sighting into a store change under the best matching entry id.
// A reactive store; loop thread only.
//
// initialize sets up the store's organization watch, the sources, the four stream listeners and the
// reaction to the store's organization once; the installation wizard calls it each time it opens, and later
// calls only run the closing wait for the syncers and fleet refresh. The service's own fleet refresh (over the
// technical roomsets) adds nothing, as the store's members over them; it is kept for its callers.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "tevra/services/discovery/fast_api_discovery_service.h"
#include "tevra/services/discovery/sensor_discovery_source.h"

namespace tevra::services::discovery {

class SensorDiscoveryService {
 public:
  struct Services {
    // Absent sources are skipped (their switch is still stored).
    std::shared_ptr<SensorDiscoverySource> networkSource;
    std::shared_ptr<BluetoothSensorDiscoverySource> bluetoothSource;
    // True once the syncers are ready (at most about 30 s); absent: the refresh after initialize is skipped.
    std::function<base::async::Task<bool>()> waitForAllSyncersReady;
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
    // Where the store and the fleet source find the fleet store; default: ServiceLocator::current().
    ulvi::di::ServiceLocator* locator = nullptr;
  };

  SensorDiscoveryService();
  explicit SensorDiscoveryService(Services services);
  ~SensorDiscoveryService();
  SensorDiscoveryService(const SensorDiscoveryService&) = delete;
  SensorDiscoveryService& operator=(const SensorDiscoveryService&) = delete;

  // Returns at once while another call runs. Never throws.
  base::async::Task<void> initialize();

  void setApiDiscoveryEnabled(bool enabled);
  void setNetworkDiscoveryEnabled(bool enabled);
  void setBluetoothDiscoveryEnabled(bool enabled);
  bool apiDiscoveryEnabled() const { return apiDiscoveryEnabled_.get(); }
  bool networkDiscoveryEnabled() const { return networkDiscoveryEnabled_.get(); }
  bool bluetoothDiscoveryEnabled() const { return bluetoothDiscoveryEnabled_.get(); }
  bool isInitializing() const { return isInitializing_.get(); }

  // The store's values (tracked).
  NearbySensorList allSensors() const { return store_->allSensors(); }
  NearbySensorList bluetoothSensors() const { return store_->bluetoothSensors(); }
  NearbySensorList mdnsSensors() const { return store_->mdnsSensors(); }
  NearbySensorList apiSensors() const { return store_->apiSensors(); }
  std::size_t totalSensorsCount() const { return store_->totalSensorsCount(); }
  NearbySensorList filteredSensors() const { return store_->filteredSensors(); }
  NearbySensorList onlineSensors() const { return store_->onlineSensors(); }
  NearbySensorList configurableSensors() const { return store_->configurableSensors(); }
  bool hasSensors() const { return store_->hasSensors(); }
  std::size_t filteredSensorsCount() const { return store_->filteredSensorsCount(); }
  std::size_t configurableSensorsCount() const { return store_->configurableSensorsCount(); }

  // The Bluetooth source's window state (not tracked); none without a Bluetooth source.
  std::optional<LocalTime> btLastCycleStartedAt() const;
  std::optional<LocalTime> btLastCycleFinishedAt() const;
  bool btCycleInFlight() const;
  base::async::Task<void> forceBluetoothScan();

  const std::shared_ptr<DiscoveredSensorsStore>& store() const { return store_; }
  FastApiDiscoveryService& apiSource() { return *apiSource_; }
  std::string toString() const;

 private:
  void installListeners();
  void _handleSensorDiscovered(const DiscoveredSensor& sensor, const std::string& method);
  void _handleSensorLost(const DiscoveredSensor& sensor);
  std::string _findBestSensorId(const DiscoveredSensor& sensor) const;
  void _triggerApiDiscovery();
  base::async::Task<void> _waitForOrganizationsAndRefresh();
  base::async::Task<void> _refreshSensorsFromFleet();

  Services services_;
  std::shared_ptr<DiscoveredSensorsStore> store_;
  std::unique_ptr<FastApiDiscoveryService> apiSource_;
  bool setUp_ = false;

  base::rx::Observable<bool> apiDiscoveryEnabled_{false, "_SensorDiscoveryService._apiDiscoveryEnabled"};
  base::rx::Observable<bool> networkDiscoveryEnabled_{false, "_SensorDiscoveryService._networkDiscoveryEnabled"};
  base::rx::Observable<bool> bluetoothDiscoveryEnabled_{false, "_SensorDiscoveryService._bluetoothDiscoveryEnabled"};
  base::rx::Observable<bool> isInitializing_{false, "_SensorDiscoveryService._isInitializing"};

  base::async::Subscription networkFound_, networkLost_, bluetoothFound_, bluetoothLost_;
  base::rx::Disposer organizationReaction_;
};

}  // namespace tevra::services::discovery
