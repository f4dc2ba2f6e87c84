#pragma once

// The fleet store's view of the live session (UserStore) and of the login history's saved organization
// per user (LoginHistoryStore).

#include <memory>

#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"

namespace ulvi {

class LoginHistoryStore;
class UserStore;

class UserStoreFleetSession final : public FleetSessionInterface {
 public:
  explicit UserStoreFleetSession(std::shared_ptr<UserStore> store) : store_(std::move(store)) {}
  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  std::shared_ptr<User> user() const override;
  std::shared_ptr<User> kioskUser() const override;
  std::optional<std::string> userOrgLabel() const override;
  bool isKioskable() const override;
  bool isKarvoAdmin() const override;

 private:
  std::shared_ptr<UserStore> store_;
};

class LoginHistoryUserOrganizations final : public UserOrganizationHistoryInterface {
 public:
  explicit LoginHistoryUserOrganizations(std::shared_ptr<LoginHistoryStore> store) : store_(std::move(store)) {}
  base::async::Task<void> saveUserOrganization(std::string email, std::string organizationLabel) override;
  base::async::Task<std::optional<std::string>> getUserOrganization(std::string email) override;

 private:
  std::shared_ptr<LoginHistoryStore> store_;
};

}  // namespace ulvi
