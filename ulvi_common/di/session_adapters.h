#pragma once

// Adapters that let lower layers reach the session without knowing its store.

#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/api/syncer/interfaces/syncer_admin_interfaces.h"
#include "ulvi_common/domain/store/auth/interfaces/store_reset_interface.h"

namespace ulvi {
class UserStore;
class FleetStore;
class AlertStore;
class StatisticsStore;
}  // namespace ulvi
namespace ulvi::usecase {
class FetchOrganizationsForAdminUseCase;
}

namespace ulvi::di {

// What the authentication interceptor reads of the logged-in user, answered by the user store.
class UserStoreAdminSession final : public api::AdminSessionInterface {
 public:
  explicit UserStoreAdminSession(std::shared_ptr<UserStore> store) : store_(std::move(store)) {}
  bool isKarvoAdmin() const override;
  std::optional<std::string> userOrgLabel() const override;

 private:
  std::shared_ptr<UserStore> store_;
};

// The syncer registry's organization fetch for the maker's administrators, answered by the use case.
class AdminOrganizationsFetch final : public syncer::FetchOrganizationsForAdminInterface {
 public:
  explicit AdminOrganizationsFetch(std::shared_ptr<usecase::FetchOrganizationsForAdminUseCase> useCase)
      : useCase_(std::move(useCase)) {}
  base::async::Task<std::vector<OrganizationSummary>> execute(
      KarvoDataSyncerStoreInterface::StatusCallback onStatusUpdate) override;

 private:
  std::shared_ptr<usecase::FetchOrganizationsForAdminUseCase> useCase_;
};

// A login into another organization drops what the fleet, alert and statistics stores held, in that order,
// without waiting for the statistics store's own clean-up.
class LiveStoresReset final : public StoreResetInterface {
 public:
  LiveStoresReset(std::shared_ptr<FleetStore> fleet, std::shared_ptr<AlertStore> alerts,
                  std::shared_ptr<StatisticsStore> statistics)
      : fleet_(std::move(fleet)), alerts_(std::move(alerts)), statistics_(std::move(statistics)) {}
  void resetFleetAlertStore() override;

 private:
  std::shared_ptr<FleetStore> fleet_;
  std::shared_ptr<AlertStore> alerts_;
  std::shared_ptr<StatisticsStore> statistics_;
};

}  // namespace ulvi::di
