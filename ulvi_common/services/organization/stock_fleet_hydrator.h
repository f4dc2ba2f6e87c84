#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "base/async/task.h"
#include "base/rx/disposer.h"

namespace ulvi {

class FleetStoreInterface;
class ObservableOrganization;
namespace syncer {
class AdminRoomsetsFetcherInterface;
}

// Loads an organization's stock roomsets (those holding sensors not yet installed) into its room pool once per
// session, for administrators only. What was loaded is forgotten whenever the fleet store is emptied (logout,
// change of user), and an organization whose load got no answer is tried again at the next call.
class StockFleetHydrator {
 public:
  struct Services {
    // Default: the locator's FleetStoreInterface (none: every call fails as for an unknown organization).
    std::shared_ptr<FleetStoreInterface> fleet;
    // Whether the current user is an administrator, a medical administrator or one of the maker's
    // administrators. Default: the locator's UserStore (false without one).
    std::function<bool()> isAdmin{};
    std::function<bool()> isMedAdmin{};
    std::function<bool()> isKarvoAdmin{};
    // Default: every organization uses the installation feature (the organization record holds no switch yet).
    std::function<bool(const ObservableOrganization&)> sotraEnabled{};
    // The first core-server fleet short-polling syncer of the registry, or none. Default: the locator's
    // KarvoDataSyncerStore.
    std::function<std::shared_ptr<syncer::AdminRoomsetsFetcherInterface>()> fleetSyncer{};
  };

  explicit StockFleetHydrator(Services services);
  ~StockFleetHydrator();
  StockFleetHydrator(const StockFleetHydrator&) = delete;
  StockFleetHydrator& operator=(const StockFleetHydrator&) = delete;

  // Fails with std::logic_error when the organization is not in the fleet store; every other exit is silent.
  // True when what there is to load is loaded (now or before, or nothing for this user or organization);
  // false when the load could not be made or got no answer (the next call tries again).
  base::async::Task<bool> hydrateForOrg(std::string organizationLabel);
  // The same for callers that do not wait: a failure is logged.
  void hydrateInBackground(std::string organizationLabel);

  bool isHydrated(const std::string& organizationLabel) const { return hydrated_->labels.contains(organizationLabel); }

 private:
  struct Hydrated {
    std::set<std::string> labels;
    unsigned clears = 0;  // a load that began before the last clear marks nothing
  };
  Services services_;
  bool defaultSyncer_ = false;  // the registry's syncer of the organization's instance
  // Shared with loads still running, which may end after the hydrator or after a clear.
  std::shared_ptr<Hydrated> hydrated_ = std::make_shared<Hydrated>();
  base::rx::Disposer clearedReaction_;
};

}  // namespace ulvi
