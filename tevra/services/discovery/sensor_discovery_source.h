#pragma once

// The interface of a discovery source that reports sightings (mDNS on the local network, Bluetooth classic
// discovery): the sensor discovery service switches it on and off and turns its events into store changes.
// A source reports a sighting when its id is new to it and again only after it was lost. The fleet source
// writes room entries itself and is not one of these.

#include <optional>

#include "base/async/broadcast.h"
#include "base/async/task.h"
#include "tevra/services/discovery/discovered_sensor.h"

namespace tevra::services::discovery {

class SensorDiscoverySource {
 public:
  virtual ~SensorDiscoverySource() = default;
  // Never throws; a source that cannot start stays inert.
  virtual base::async::Task<void> initialize() = 0;
  // A start while running and a stop while stopped do nothing.
  virtual base::async::Task<void> startDiscovery() = 0;
  virtual void stopDiscovery() = 0;
  virtual base::async::Broadcast<DiscoveredSensor>& onSensorDiscovered() = 0;
  virtual base::async::Broadcast<DiscoveredSensor>& onSensorLost() = 0;
};

// The Bluetooth source scans in windows; the installation wizard's status chip shows them and can force one.
class BluetoothSensorDiscoverySource : public SensorDiscoverySource {
 public:
  // None before the first window.
  virtual std::optional<LocalTime> lastCycleStartedAt() const = 0;
  virtual std::optional<LocalTime> lastCycleFinishedAt() const = 0;
  virtual bool cycleInFlight() const = 0;
  // Opens a window at once when running and none is open.
  virtual base::async::Task<void> forceCycle() = 0;
};

}  // namespace tevra::services::discovery
