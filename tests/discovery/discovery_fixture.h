#pragma once

// Sensor discovery over the fleet store's test world: fake mDNS and Bluetooth sources, roles read from the
// fake session's user, the service and the watcher in the world's locator, all on its manual scheduler.
// Organization "care" has roomsets "A" and "_spare" with rooms given host names, serials and online states.
// Declarations only: the bodies are in discovery_fixture.cpp.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/completer.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tevra/services/discovery/discovery_watcher.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "tevra/services/discovery/sensor_discovery_source.h"

namespace tevra::services::discovery::test {

// A source whose sightings the test emits. `initializeGate`, when set, holds initialize until completed.
struct FakeSource : BluetoothSensorDiscoverySource {
  int initializeCalls = 0;
  int starts = 0;
  bool running = false;
  std::optional<base::async::Completer<void>> initializeGate;
  base::async::Broadcast<DiscoveredSensor> found, lost;

  base::async::Task<void> initialize() override;
  base::async::Task<void> startDiscovery() override;
  void stopDiscovery() override;
  base::async::Broadcast<DiscoveredSensor>& onSensorDiscovered() override { return found; }
  base::async::Broadcast<DiscoveredSensor>& onSensorLost() override { return lost; }
  std::optional<LocalTime> lastCycleStartedAt() const override { return std::nullopt; }
  std::optional<LocalTime> lastCycleFinishedAt() const override { return std::nullopt; }
  bool cycleInFlight() const override { return false; }
  base::async::Task<void> forceCycle() override;
};

// Roles from the first user of the fake session, as the user store reads them (4 admin, 11 medical admin).
struct SessionRoles : DiscoveryRolesInterface {
  std::shared_ptr<ulvi::test::FakeSession> session;
  bool isKarvoAdmin() const override;
  bool isAdmin() const override;
  bool isMedAdmin() const override;
};

DiscoveredSensor bluetoothSighting(const std::string& deviceName, const std::string& serial);
DiscoveredSensor mdnsSighting(const std::string& hostname);

struct DiscoveryWorld : ulvi::test::FleetWorld {
  DiscoveryWorld();
  ~DiscoveryWorld();

  // A room of `o` in `rs` with the sensor's host name (none: no host name), serial and online state.
  std::shared_ptr<ulvi::ObservableRoom> sensorRoom(ulvi::ObservableOrganization& o, ulvi::ObservableRoomset* rs,
                                                   const std::string& oid, std::optional<std::string> hostname,
                                                   std::optional<std::string> serial, bool online);
  // Before its roomsets are made: a roomset finds its organization (and server generation) in the list.
  void addOrganization(std::shared_ptr<ulvi::ObservableOrganization> o);
  void setOnline(ulvi::ObservableRoom& room, bool online);
  void logInAs(int role);
  void logOut();
  void selectOrganization(std::shared_ptr<ulvi::ObservableOrganization> o);
  // Starts the watcher (made on first call).
  DiscoveryWatcher& watcher();
  // The store's keys in order.
  std::vector<std::string> keys() const;
  bool switchesOn() const;
  bool switchesOff() const;
  void advance(int ms) { scheduler.advance(base::async::Millis(ms)); }

  std::shared_ptr<FakeSource> network = std::make_shared<FakeSource>();
  std::shared_ptr<FakeSource> bluetooth = std::make_shared<FakeSource>();
  int syncerWaits = 0;
  std::shared_ptr<SensorDiscoveryService> service;
  std::shared_ptr<DiscoveryWatcher> watcher_;

  std::shared_ptr<ulvi::ObservableOrganization> care = org("care");
  std::shared_ptr<ulvi::ObservableRoomset> wing, spare;
  std::shared_ptr<ulvi::ObservableRoom> r1, r2, r3, r4, r7;
};

}  // namespace tevra::services::discovery::test
