#pragma once

// BluetoothDiscoveryService: the Bluetooth source of sensor discovery. While running it scans in windows of
// 20 s with pauses of 10 s through the karvo_bluetooth plug-in, keeps the devices named like sensors, reports
// each newly seen one and, at the end of a window, each one not seen for 3 whole minutes. Signal samples go to
// the nearby sensors store while running. Loop thread only.
//
// A stop wins over a start still waiting on the plug-in: every start and stop bumps a generation number, and a
// start whose number is no longer current gives up after its wait, subscribing and opening nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "karvo_bluetooth/discovery_stream.h"
#include "tevra/services/discovery/sensor_discovery_source.h"
#include "tevra/services/discovery/sources/sightings.h"

namespace tevra::services::discovery {

class BluetoothDiscoveryService final : public BluetoothSensorDiscoverySource {
 public:
  struct Services {
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
    // The shared secret handed to the plug-in; default: the deployment setting. None: nothing is handed over.
    std::function<std::optional<std::string>()> secret;
    // Where signal samples go (the nearby sensors store's recordRssi); absent: dropped.
    std::function<void(const std::string& address, std::int64_t rssi)> recordRssi;
  };

  explicit BluetoothDiscoveryService(Services services);
  ~BluetoothDiscoveryService() override;
  BluetoothDiscoveryService(const BluetoothDiscoveryService&) = delete;
  BluetoothDiscoveryService& operator=(const BluetoothDiscoveryService&) = delete;

  base::async::Task<void> initialize() override;
  base::async::Task<void> startDiscovery() override;
  void stopDiscovery() override;
  base::async::Broadcast<DiscoveredSensor>& onSensorDiscovered() override { return discovered_; }
  base::async::Broadcast<DiscoveredSensor>& onSensorLost() override { return lost_; }
  std::optional<LocalTime> lastCycleStartedAt() const override { return startedAt_; }
  std::optional<LocalTime> lastCycleFinishedAt() const override { return finishedAt_; }
  bool cycleInFlight() const override { return windowOpen_; }
  base::async::Task<void> forceCycle() override;

  bool isRunning() const { return running_; }
  bool hasRssiSubscription() const { return rssiSubscription_.active(); }
  // In the order first seen.
  const std::vector<DiscoveredSensor>& sightings() const { return sightings_.all(); }

  // Named like a sensor (any letter case: orbper, orbp2r, falldetector, bedexit, ulvi). No name: never.
  static bool isSensorDevice(const std::optional<std::string>& name);
  // "ORBPER", "ORBP2R", "ULVI-Sensor", "ULVI-FD", "ULVI-Monitor" or "Unknown".
  static std::string extractDeviceType(const std::string& name);
  // The three groups after "ORBPER-" or "ORBP2R-" (any letter case), else "Unknown".
  static std::string extractSerial(const std::string& name);

 private:
  void beginScanWindow();
  void endScanWindow();
  void processDiscoveryResult(const karvo_bluetooth::BluetoothDiscoveryResult& result);
  void checkForLostSensors();
  void cancelNativeDiscovery();

  Services services_;
  base::async::Scheduler* scheduler_;
  bool running_ = false;
  bool windowOpen_ = false;
  std::optional<LocalTime> startedAt_;
  std::optional<LocalTime> finishedAt_;
  std::uint64_t generation_ = 0;
  base::async::TimerHandle cycleTimer_;
  std::optional<karvo_bluetooth::DiscoverySubscription> discoverySubscription_;
  base::async::Subscription rssiSubscription_;
  Sightings sightings_;
  base::async::Broadcast<DiscoveredSensor> discovered_;
  base::async::Broadcast<DiscoveredSensor> lost_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::discovery
