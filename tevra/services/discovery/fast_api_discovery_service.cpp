#include "tevra/services/discovery/fast_api_discovery_service.h"

#include <exception>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/rx/batch.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::services::discovery {

namespace {
constexpr base::async::Millis kPassPeriod{10000};
constexpr base::async::Millis kOrganizationPoll{1000};
constexpr int kOrganizationPolls = 10;
constexpr base::async::Millis kNoOrganizationPause{2000};
}  // namespace

FastApiDiscoveryService::FastApiDiscoveryService() : FastApiDiscoveryService(Services{}) {}

FastApiDiscoveryService::FastApiDiscoveryService(Services services)
    : scheduler_(services.scheduler ? services.scheduler : &base::async::Scheduler::current()),
      locator_(services.locator) {}

FastApiDiscoveryService::~FastApiDiscoveryService() { waits_.cancel(); }

base::async::Task<void> FastApiDiscoveryService::initialize(std::shared_ptr<DiscoveredSensorsStore> store) {
  auto& locator = locator_ ? *locator_ : ulvi::di::ServiceLocator::current();
  fleetStore_ = locator.get<ulvi::CurrentOrganizationInterface>();
  store_ = std::move(store);
  co_return;
}

base::async::Task<void> FastApiDiscoveryService::waitForOrganization() {
  for (int i = 0; i < kOrganizationPolls; ++i) {
    if (fleetStore_ && base::rx::untracked([&] { return fleetStore_->currentOrganization(); })) co_return;
    co_await base::async::delay(kOrganizationPoll, waits_.token(), *scheduler_);
  }
}

base::async::Task<void> FastApiDiscoveryService::startDiscovery() {
  if (running_) co_return;
  running_ = true;
  const std::uint64_t generation = ++generation_;
  waits_ = base::async::CancellationSource();
  try {
    co_await waitForOrganization();
    if (generation != generation_) co_return;
    co_await _performFastDiscovery();
    if (generation != generation_) co_return;
    timer_ = scheduler_->every(kPassPeriod, [this] { _performFastDiscovery().detach(); });
  } catch (const base::async::CancelledError&) {
    // Stopped (or the service went) while waiting: nothing to report.
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("[FastApiDiscovery] start failed: ") + e.what());
  }
}

void FastApiDiscoveryService::stopDiscovery() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  timer_ = {};
  waits_.cancel();
  // Stopped (a logout switches the discovery off): the ids are not kept for a start that may be another
  // session's; its first pass files every online room again, as the first start does.
  knownIds_.clear();
}

base::async::Task<void> FastApiDiscoveryService::_performFastDiscovery() {
  if (!fleetStore_) co_return;
  try {
    auto organization = base::rx::untracked([&] { return fleetStore_->currentOrganization(); });
    if (!organization) {
      // No organization (a logout): the store let its rooms go, and so do the ids that named them; the
      // organization's rooms are added again at the first pass that sees it.
      knownIds_.clear();
      co_await base::async::delay(kNoOrganizationPause, waits_.token(), *scheduler_);
      co_return;
    }
    // From here to the end nothing waits, so no other writer runs while the lists are walked.
    auto rooms = base::rx::untracked([&] { return organization->unfilteredRooms(); });
    if (rooms.empty()) co_return;
    std::set<std::string> seen;
    for (const auto& room : rooms) {
      if (!room) continue;
      auto [online, hostname, serial] =
          base::rx::untracked([&] { return std::make_tuple(room->isOnline(), room->hostname(), room->serial()); });
      if (online != 1) continue;
      std::string id = hostname ? *hostname : "unknown-" + serial.value_or("null");
      seen.insert(id);
      const bool known = knownIds_.count(id) > 0;
      // A known id whose entry someone else removed is added again while the room stays online.
      const bool missing = store_ && !base::rx::untracked([&] { return store_->getSensorById(id); });
      if (!known || missing) {
        if (store_) store_->addOrUpdateSensor(id, NearbySensor{.room = room});
        knownIds_.insert(id);
      }
    }
    std::vector<std::string> gone;
    for (const auto& id : knownIds_)
      if (!seen.count(id)) gone.push_back(id);
    for (const auto& id : gone) {
      if (store_) store_->removeSensor(id);
      knownIds_.erase(id);
    }
  } catch (const base::async::CancelledError&) {
    // Stopped during the pause.
  } catch (const std::exception& e) {
    ulvi::smartPrint(std::string("[FastApiDiscovery] pass failed: ") + e.what());
  }
}

}  // namespace tevra::services::discovery
