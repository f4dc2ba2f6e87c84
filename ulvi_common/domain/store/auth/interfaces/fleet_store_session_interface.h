#pragma once

// What the session needs of the fleet store. The live fleet store implements it and is registered in the
// service locator under this type.

#include <cstddef>
#include <memory>
#include <vector>

#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"

namespace ulvi {

class ObservableOrganization;

class FleetStoreSessionInterface {
 public:
  virtual ~FleetStoreSessionInterface() = default;
  // Tracked; null when none is chosen.
  virtual std::shared_ptr<ObservableOrganization> currentOrganization() const = 0;
  // Empties organizations, selections and caches; stops the minute timer.
  virtual void clearStore() = 0;
  virtual void markAsNewLogin() = 0;
  virtual bool isNewLogin() const = 0;
  // Replaces the organization list by one record per entry.
  virtual void populateOrganizationsLight(std::vector<OrganizationSummary> organizations) = 0;
  virtual std::size_t organizationListSize() const = 0;
};

}  // namespace ulvi
