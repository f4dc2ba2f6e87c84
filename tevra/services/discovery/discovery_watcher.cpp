/*
 * Switches the three discovery sources on and off as roles and the current organization change. A
 * reaction evaluates the condition and starts a coroutine for each outcome; the coroutines take
 * turns on a mutex, and a generation number tells one whether a newer decision has overtaken it.
 * The service is initialized before the first switch-on. Since a coroutine can outlive the
 * watcher, it checks a shared flag after each wait before touching any member.
 */
#include "tevra/services/discovery/discovery_watcher.h"

#include <exception>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::services::discovery {

DiscoveryWatcher::DiscoveryWatcher(std::shared_ptr<DiscoveryRolesInterface> roles,
                                   std::shared_ptr<ulvi::CurrentOrganizationInterface> fleetStore,
                                   ulvi::di::ServiceLocator* locator)
    : roles_(std::move(roles)), fleetStore_(std::move(fleetStore)), locator_(locator) {}

DiscoveryWatcher::~DiscoveryWatcher() { *alive_ = false; }

// The checks short-circuit: the first role needs no organization, and for a user with none of the
// roles the organization is not read at all. The reaction still follows the roles, so a role
// gained later brings the organization in.
bool DiscoveryWatcher::_shouldRunDiscovery() const {
  if (roles_->isKarvoAdmin()) return true;
  if (roles_->isAdmin() || roles_->isMedAdmin()) return fleetStore_ && fleetStore_->currentOrganization() != nullptr;
  return false;
}

void DiscoveryWatcher::start() {
  if (started_) return;
  started_ = true;
  reaction_ = base::rx::reaction([this] { return _shouldRunDiscovery(); },
                                 [this](bool shouldRun) { _onShouldRunChanged(shouldRun).detach(); },
                                 {.fireImmediately = true, .name = "DiscoveryWatcher.shouldRunDiscovery"});
  ulvi::smartPrint("\xF0\x9F\x93\xA1 [DiscoveryWatcher] reaction installed");
}

base::async::Task<void> DiscoveryWatcher::_onShouldRunChanged(bool shouldRun) {
  // The last decision starts as false, so a first "off" ends here without looking up the service.
  if (shouldRun == lastDecision_) co_return;
  lastDecision_ = shouldRun;
  // If decision 1 (on) is waiting for initialize when decision 2 (off) arrives, handler 1 resumes,
  // finds 1 != 2 and leaves; handler 2 then gets the turn and switches off.
  const std::uint64_t generation = ++generation_;
  // A copy in the coroutine's own frame, readable even after the watcher is gone.
  auto alive = alive_;

  co_await turn_.lock();
  // Comes before the guard below, because the mutex is a member and is gone together with the
  // watcher.
  if (!*alive) co_return;
  // Hands the turn on however this handler ends.
  struct Unlock {
    base::async::AsyncMutex* m;
    std::shared_ptr<bool> alive;
    ~Unlock() {
      if (*alive) m->unlock();
    }
  } unlock{&turn_, alive};
  if (generation != generation_) co_return;  // a newer decision is queued behind this one

  try {
    auto& locator = locator_ ? *locator_ : ulvi::di::ServiceLocator::current();
    auto service = locator.get<SensorDiscoveryService>();
    if (shouldRun) {
      if (initialized_) {
        ulvi::smartPrint("\xF0\x9F\x93\xA1 [DiscoveryWatcher] enabling discovery");
      } else {
        ulvi::smartPrint(
            "\xF0\x9F\x93\xA1 [DiscoveryWatcher] enabling discovery (first activation, initializing service)");
        // settle turns a failure into a value, so the alive check comes first in either case.
        // After a failure initialized_ stays false, and the next switch-on calls initialize again.
        auto outcome = co_await base::async::settle(service->initialize());
        if (!*alive) co_return;
        if (!outcome.hasValue()) {
          ulvi::Logger::instance().userError("DiscoveryWatcher: service.initialize failed", outcome.error());
          co_return;
        }
        // Set before the generation check, so an overtaken handler still records the finished
        // initialization and it is not repeated.
        initialized_ = true;
        if (generation != generation_) co_return;
      }
      service->setApiDiscoveryEnabled(true);
      service->setNetworkDiscoveryEnabled(true);
      service->setBluetoothDiscoveryEnabled(true);
    } else {
      ulvi::smartPrint("\xF0\x9F\x93\xA1 [DiscoveryWatcher] disabling discovery");
      service->setApiDiscoveryEnabled(false);
      service->setNetworkDiscoveryEnabled(false);
      service->setBluetoothDiscoveryEnabled(false);
    }
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError("DiscoveryWatcher: discovery switch failed", e);
  }
}

}  // namespace tevra::services::discovery
