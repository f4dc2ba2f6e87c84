#pragma once

// FastApiDiscoveryService: the fleet source of sensor discovery. Every 10 s it takes the current
// organization's rooms (as the fleet store holds them) and keeps one store entry per online room: under the
// room's host name, or "unknown-" + its serial without one. Rooms no longer online are removed. It makes no
// request of its own.
//
// A pass also re-adds a known id whose entry is missing from the store (emptied on an organization change,
// or removed with a lost Bluetooth sighting), so an online room comes back at the next pass.
//
// A stop during the waits of a start wins: the start checks its generation after each wait and then runs
// no pass and starts no timer.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/async/cancellation.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ulvi {
class CurrentOrganizationInterface;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::services::discovery {

class DiscoveredSensorsStore;

class FastApiDiscoveryService {
 public:
  struct Services {
    // Default: Scheduler::current() at construction.
    base::async::Scheduler* scheduler = nullptr;
    // Where initialize finds the fleet store; default: ServiceLocator::current() at initialize.
    ulvi::di::ServiceLocator* locator = nullptr;
  };

  FastApiDiscoveryService();
  explicit FastApiDiscoveryService(Services services);
  // Ends a start still waiting, so its frame never outlives the service.
  ~FastApiDiscoveryService();
  FastApiDiscoveryService(const FastApiDiscoveryService&) = delete;
  FastApiDiscoveryService& operator=(const FastApiDiscoveryService&) = delete;

  // Keeps the store and the fleet store (from the locator). Throws when the fleet store is not registered.
  base::async::Task<void> initialize(std::shared_ptr<DiscoveredSensorsStore> store);
  // Waits for an organization (at most about 10 s), runs one pass, then one every 10 s.
  base::async::Task<void> startDiscovery();
  // Cancels the timer and any start still waiting; known ids and store entries stay.
  void stopDiscovery();
  // Up to 10 checks 1 s apart; returns as soon as there is a current organization.
  base::async::Task<void> waitForOrganization();

  bool isRunning() const { return running_; }
  bool hasTimer() const { return timer_.active(); }
  const std::set<std::string>& knownIds() const { return knownIds_; }

 private:
  base::async::Task<void> _performFastDiscovery();

  base::async::Scheduler* scheduler_;
  ulvi::di::ServiceLocator* locator_;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleetStore_;
  std::shared_ptr<DiscoveredSensorsStore> store_;
  base::async::TimerHandle timer_;
  // Cancels the waits of the running start (a stop or the service's end): the start ends at once.
  base::async::CancellationSource waits_;
  bool running_ = false;
  // Bumped by every start and stop: a start whose number is no longer current gives up after its wait.
  std::uint64_t generation_ = 0;
  std::set<std::string> knownIds_;
};

}  // namespace tevra::services::discovery
