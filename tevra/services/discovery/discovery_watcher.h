#pragma once

// DiscoveryWatcher: decides when sensor discovery runs. All three sources are on while the logged-in user is
// one of the maker's administrators, or an administrator or medical administrator with a current
// organization, and off otherwise.
//
// Decisions come from a reaction and are handled one at a time; a handler that finds a newer decision after
// one of its waits leaves the switches to the newer one, so the sources always end in the latest decision
// (a logout while the first initialization is awaited ends off).

#include <cstdint>
#include <memory>

#include "base/async/async_mutex.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"

namespace ulvi {
class CurrentOrganizationInterface;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::services::discovery {

class SensorDiscoveryService;

// The roles the watcher reads of the session (tracked). Over the live UserStore in production.
class DiscoveryRolesInterface {
 public:
  virtual ~DiscoveryRolesInterface() = default;
  virtual bool isKarvoAdmin() const = 0;
  virtual bool isAdmin() const = 0;
  virtual bool isMedAdmin() const = 0;
};

class DiscoveryWatcher {
 public:
  // The service is taken from `locator` (default ServiceLocator::current()) when a decision is acted on.
  DiscoveryWatcher(std::shared_ptr<DiscoveryRolesInterface> roles,
                   std::shared_ptr<ulvi::CurrentOrganizationInterface> fleetStore,
                   ulvi::di::ServiceLocator* locator = nullptr);
  ~DiscoveryWatcher();
  DiscoveryWatcher(const DiscoveryWatcher&) = delete;
  DiscoveryWatcher& operator=(const DiscoveryWatcher&) = delete;

  // Installs the reaction (once) and acts on the current decision.
  void start();

  bool isInitialized() const { return initialized_; }

 private:
  bool _shouldRunDiscovery() const;
  base::async::Task<void> _onShouldRunChanged(bool shouldRun);

  std::shared_ptr<DiscoveryRolesInterface> roles_;
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleetStore_;
  ulvi::di::ServiceLocator* locator_;
  base::rx::Disposer reaction_;
  bool started_ = false;
  bool initialized_ = false;
  bool lastDecision_ = false;
  // The number of the latest decision; a handler holding an older one gives way.
  std::uint64_t generation_ = 0;
  base::async::AsyncMutex turn_;
  // Handlers still running hold this; the destructor clears it so they stop touching the watcher.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::discovery
