#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"

#include <utility>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace ulvi {

namespace {

class LocatorProvisioningSession final : public KioskProvisioningSession {
 public:
  LocatorProvisioningSession(std::shared_ptr<UserStore> users, std::shared_ptr<FleetStore> fleet)
      : users_(std::move(users)), fleet_(std::move(fleet)) {}

  bool isLoggedIn() const override { return users_->isLoggedIn(); }
  bool isKarvoAdmin() const override { return users_->isKarvoAdmin(); }
  std::shared_ptr<User> user() const override { return users_->user(); }
  std::shared_ptr<User> kioskUser() const override { return users_->kioskUser(); }
  std::vector<std::shared_ptr<ObservableOrganization>> organizations() const override {
    const auto& list = fleet_->organizationList();
    return {list.begin(), list.end()};
  }
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) override {
    return users_->login(std::move(username), std::move(password), std::move(organizationLabel));
  }
  base::async::Task<void> waitForOrganizations() override { return fleet_->waitForOrganizations(); }
  void setCurrentOrganization(std::shared_ptr<ObservableOrganization> organization) override {
    fleet_->setCurrentOrganization(std::move(organization));
  }

 private:
  std::shared_ptr<UserStore> users_;
  std::shared_ptr<FleetStore> fleet_;
};

}  // namespace

std::shared_ptr<KioskProvisioningSession> makeLocatorProvisioningSession(di::ServiceLocator& locator) {
  return std::make_shared<LocatorProvisioningSession>(locator.get<UserStore>(), locator.get<FleetStore>());
}

}  // namespace ulvi
