#pragma once

// MdnsDiscoveryService: the network source of sensor discovery. Every 45 s a pass asks for the pointer
// records of four service types, follows each pointer to its service record and keeps the target hosts named
// like a sensor's; a host not seen for 4 whole minutes is reported lost at the end of a pass. Without a client
// (none could start) the source stays inert. Loop thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "tevra/services/discovery/sensor_discovery_source.h"
#include "tevra/services/discovery/sources/mdns_client.h"
#include "tevra/services/discovery/sources/sightings.h"

namespace tevra::services::discovery {

inline constexpr const char* kMdnsServiceTypes[] = {"_ulvi-sensor._tcp.local", "_ulvi-fall._tcp.local",
                                                    "_ulvi-monitoring._tcp.local", "_http._tcp.local"};

class MdnsDiscoveryService final : public SensorDiscoverySource {
 public:
  struct Services {
    // Makes the client initialize starts; absent: no client, the source stays inert.
    std::function<std::shared_ptr<MdnsClient>()> makeClient;
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
  };

  explicit MdnsDiscoveryService(Services services);
  ~MdnsDiscoveryService() override;
  MdnsDiscoveryService(const MdnsDiscoveryService&) = delete;
  MdnsDiscoveryService& operator=(const MdnsDiscoveryService&) = delete;

  base::async::Task<void> initialize() override;
  base::async::Task<void> startDiscovery() override;
  void stopDiscovery() override;
  base::async::Broadcast<DiscoveredSensor>& onSensorDiscovered() override { return discovered_; }
  base::async::Broadcast<DiscoveredSensor>& onSensorLost() override { return lost_; }

  // One pass now (also what the timer runs).
  base::async::Task<void> performDiscovery();

  bool isRunning() const { return running_; }
  bool hasClient() const { return client_ != nullptr; }
  // In the order first seen.
  const std::vector<DiscoveredSensor>& sightings() const { return sightings_.all(); }

  // The host name of a service record's target: every ".local" removed.
  static std::string hostnameOf(const std::string& target);
  // Named like a sensor: upper-case form contains "ORBPER-", "ORBP2R-" or "SENSOR_".
  static bool isSensorHostname(const std::string& hostname);

 private:
  base::async::Task<void> discoverServices(std::shared_ptr<MdnsClient> client, std::string serviceType);
  void handleSensorDiscovered(const std::string& hostname, const std::string& serviceType, std::int64_t port);
  void checkForLostSensors();

  Services services_;
  base::async::Scheduler* scheduler_;
  std::shared_ptr<MdnsClient> client_;
  bool running_ = false;
  base::async::TimerHandle timer_;
  Sightings sightings_;
  base::async::Broadcast<DiscoveredSensor> discovered_;
  base::async::Broadcast<DiscoveredSensor> lost_;
  // Cleared by the destructor: a pass still waiting on the client stops touching the service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::discovery
