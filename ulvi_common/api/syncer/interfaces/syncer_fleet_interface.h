#pragma once

// What the syncer registry needs of the fleet store: the current organization (tracked, so the registry's
// reactions follow it), the organizations' sources, the wait for the first load and the summaries of the
// maker administrators' light fetch. `FleetStoreSyncerFleet` adapts the live FleetStore; tests give fakes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"

namespace ulvi {
class ObservableOrganization;
}

namespace ulvi::syncer {

class SyncerFleetInterface {
 public:
  virtual ~SyncerFleetInterface() = default;
  // Tracked; null when none is chosen.
  virtual std::shared_ptr<ObservableOrganization> currentOrganization() const = 0;
  // "openapi", "ulvicore", "ulvicore-pending", "unknown", or none when the label has no summary.
  virtual std::optional<std::string> getOrganizationSource(const std::string& label) const = 0;
  // Completes once the organizations are loaded; fails after its own time-out.
  virtual base::async::Task<void> waitForOrganizations() = 0;
  // Fills the organization list from the summaries alone.
  virtual void populateOrganizationsLight(std::vector<OrganizationSummary> summaries) = 0;
  // Replaces the summaries (sources included) kept per organization.
  virtual void updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) = 0;
};

}  // namespace ulvi::syncer
