/*
 * Passes each call straight to the held FleetStore and keeps no state of its own, so results,
 * failures and timing are the store's. Both summary methods take their vector by value and move it
 * on, so a large list is not copied again here.
 */
#include "ulvi_common/api/syncer/fleet_store_syncer_fleet.h"

#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace ulvi::syncer {

std::shared_ptr<ObservableOrganization> FleetStoreSyncerFleet::currentOrganization() const {
  return store_->currentOrganization();
}

std::optional<std::string> FleetStoreSyncerFleet::getOrganizationSource(const std::string& label) const {
  return store_->getOrganizationSource(label);
}

base::async::Task<void> FleetStoreSyncerFleet::waitForOrganizations() { return store_->waitForOrganizations(); }

void FleetStoreSyncerFleet::populateOrganizationsLight(std::vector<OrganizationSummary> summaries) {
  store_->populateOrganizationsLight(std::move(summaries));
}

void FleetStoreSyncerFleet::updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) {
  store_->updateOrganizationSummaries(std::move(summaries));
}

}  // namespace ulvi::syncer
