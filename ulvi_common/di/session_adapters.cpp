/*
 * Forwards each interface call to the store or use case the adapter holds, keeping no state of its
 * own.
 */
#include "ulvi_common/di/session_adapters.h"

#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"

namespace ulvi::di {

bool UserStoreAdminSession::isKarvoAdmin() const { return store_->isKarvoAdmin(); }

std::optional<std::string> UserStoreAdminSession::userOrgLabel() const { return store_->userOrgLabel(); }

// The coroutine reads useCase_ through this adapter, so the adapter must stay alive until the task
// ends.
base::async::Task<std::vector<OrganizationSummary>> AdminOrganizationsFetch::execute(
    KarvoDataSyncerStoreInterface::StatusCallback onStatusUpdate) {
  co_return co_await useCase_->execute(std::move(onStatusUpdate));
}

void LiveStoresReset::resetFleetAlertStore() {
  fleet_->deleteAll();
  alerts_->deleteAll();
  // Detached, so the statistics may still be clearing when this method returns.
  statistics_->deleteAll().detach();
}

}  // namespace ulvi::di
