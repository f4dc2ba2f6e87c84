#pragma once

// What the syncer registry calls of the use-case and user-list layers for the maker's administrators. The
// live implementations are registered in the service locator under these types; the registry looks them up
// when it needs them.

#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"

namespace ulvi::syncer {

// The light organization fetch of every server, for the maker's administrators.
class FetchOrganizationsForAdminInterface {
 public:
  virtual ~FetchOrganizationsForAdminInterface() = default;
  // Fails with the use case's error.
  virtual base::async::Task<std::vector<OrganizationSummary>> execute(
      KarvoDataSyncerStoreInterface::StatusCallback onStatusUpdate) = 0;
};

// The user list of the current organization.
class UserListRefreshInterface {
 public:
  virtual ~UserListRefreshInterface() = default;
  virtual base::async::Task<void> refresh() = 0;
};

}  // namespace ulvi::syncer
