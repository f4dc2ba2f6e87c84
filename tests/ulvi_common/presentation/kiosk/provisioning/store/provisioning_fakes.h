#pragma once

// A session and fleet in memory for the kiosk provisioning page, and a kiosk-organization use case that
// records its calls and answers as told (after `delay` of virtual time, when given).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"

namespace ulvi::test {

std::shared_ptr<User> makeUser(const std::string& email, int role, const std::string& organization,
                               std::optional<std::string> jwt = "jwt-of-the-person", std::string oid = "oid-person");
std::shared_ptr<ObservableOrganization> makeOrganization(const std::string& label, const std::string& oid);

struct FakeProvisioningSession : KioskProvisioningSession {
  base::rx::Observable<std::shared_ptr<User>> person{nullptr, "fake.person"};
  base::rx::Observable<std::shared_ptr<User>> kiosk{nullptr, "fake.kiosk"};
  std::vector<std::shared_ptr<ObservableOrganization>> list;
  // What a login makes of the credentials: the person logged in, or none (refused). Throws to fail.
  std::function<std::shared_ptr<User>(const std::string& username, const std::string& password)> onLogin;
  struct Login {
    std::string username, password, organization;
  };
  std::vector<Login> logins;
  std::optional<std::string> organizationsFailure;  // waitForOrganizations fails with it
  std::vector<std::shared_ptr<ObservableOrganization>> madeCurrent;

  bool isLoggedIn() const override { return person.get() != nullptr; }
  bool isKarvoAdmin() const override;
  std::shared_ptr<User> user() const override { return person.get(); }
  std::shared_ptr<User> kioskUser() const override { return kiosk.get(); }
  std::vector<std::shared_ptr<ObservableOrganization>> organizations() const override { return list; }
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) override;
  base::async::Task<void> waitForOrganizations() override;
  void setCurrentOrganization(std::shared_ptr<ObservableOrganization> organization) override {
    madeCurrent.push_back(std::move(organization));
  }
};

struct FakeUpdateUseCase : KioskProvisioningService::UpdateUseCase {
  std::vector<usecase::UpdateKioskDefaultOrganizationParams> calls;
  KioskProvisioningService::Result answer =
      KioskProvisioningService::Result::succeeded("Kiosk reset to it. Restarting...");
  base::async::Millis delay{0};
  base::async::Task<KioskProvisioningService::Result> execute(
      usecase::UpdateKioskDefaultOrganizationParams params) override;
};

}  // namespace ulvi::test
