#pragma once

// Adapters that let lower layers reach the session without knowing its store.

#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/api/syncer/interfaces/syncer_admin_interfaces.h"

namespace ulvi {
class UserStore;
}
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

}  // namespace ulvi::di
