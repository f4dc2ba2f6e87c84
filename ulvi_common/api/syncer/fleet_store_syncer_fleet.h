/*
 * Puts FleetStore behind SyncerFleetInterface, so users of the interface need not know the store.
 * FleetStore is only forward-declared here; its full header is needed just where the calls are
 * made, in the .cpp.
 */
#pragma once

// The syncer registry's view of the live fleet store.

#include <memory>

#include "ulvi_common/api/syncer/interfaces/syncer_fleet_interface.h"

namespace ulvi {
class FleetStore;
}

namespace ulvi::syncer {

class FleetStoreSyncerFleet final : public SyncerFleetInterface {
 public:
  explicit FleetStoreSyncerFleet(std::shared_ptr<FleetStore> store) : store_(std::move(store)) {}
  std::shared_ptr<ObservableOrganization> currentOrganization() const override;
  std::optional<std::string> getOrganizationSource(const std::string& label) const override;
  base::async::Task<void> waitForOrganizations() override;
  void populateOrganizationsLight(std::vector<OrganizationSummary> summaries) override;
  void updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) override;

 private:
  // Shared, so the store lives as long as this adapter; must not be null, since every method
  // dereferences it.
  std::shared_ptr<FleetStore> store_;
};

}  // namespace ulvi::syncer
