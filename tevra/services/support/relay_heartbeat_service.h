#pragma once

// RelayHeartbeatService: while running, tells the broker every 60 s which sensors this machine sees (the nearby
// sensors store's entries with a room) and how well it hears them over Bluetooth. The first tick of each start
// goes at once. A failed tick is logged and dropped; the next one comes with the timer.
//
// start and stop may interleave while start waits for the identifier: each call takes a new generation and a
// start that finds a newer one when it resumes leaves the state to the newer call.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace tevra::services::discovery {
class DiscoveredSensorsStore;
}

namespace tevra::services::support {

class RelayInstanceIdService;
class SupportRelayApi;
struct SupportRelaySeenSensor;

class RelayHeartbeatService {
 public:
  static constexpr base::async::Millis kInterval{60000};
  // A signal sample this old or older no longer counts.
  static constexpr base::async::Millis kRssiMaxAge{60000};

  // Timers run on the scheduler current at construction.
  RelayHeartbeatService(std::shared_ptr<discovery::DiscoveredSensorsStore> store,
                        std::shared_ptr<RelayInstanceIdService> ids, std::shared_ptr<SupportRelayApi> api);
  virtual ~RelayHeartbeatService();
  RelayHeartbeatService(const RelayHeartbeatService&) = delete;
  RelayHeartbeatService& operator=(const RelayHeartbeatService&) = delete;

  // Completes once the heartbeat runs; fails when the identifier cannot be had. Does nothing while running.
  virtual base::async::Task<void> start();
  virtual void stop();

  bool isRunning() const { return running_; }
  bool hasTimer() const { return timer_.active(); }
  std::vector<SupportRelaySeenSensor> _collectVisibleSensors() const;

 private:
  static base::async::Task<void> tick(std::shared_ptr<RelayInstanceIdService> ids, std::shared_ptr<SupportRelayApi> api,
                                      std::vector<SupportRelaySeenSensor> sensors);
  void runTick();

  std::shared_ptr<discovery::DiscoveredSensorsStore> store_;
  std::shared_ptr<RelayInstanceIdService> ids_;
  std::shared_ptr<SupportRelayApi> api_;
  base::async::Scheduler& scheduler_;
  base::async::TimerHandle timer_;
  bool running_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::support
