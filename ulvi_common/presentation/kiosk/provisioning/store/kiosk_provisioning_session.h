#pragma once

// What kiosk provisioning reads and does of the session and the fleet: who is logged in (the person and the
// machine's kiosk account), the person's login, and the organization list. The live form is over the
// locator's UserStore and FleetStore; tests give their own.

#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi {

class ObservableOrganization;
class User;

namespace di {
class ServiceLocator;
}

class KioskProvisioningSession {
 public:
  virtual ~KioskProvisioningSession() = default;

  // Tracked reads.
  virtual bool isLoggedIn() const = 0;
  // Some held user record has role 5, whatever its organization.
  virtual bool isKarvoAdmin() const = 0;
  // The first person / kiosk account record, or null.
  virtual std::shared_ptr<User> user() const = 0;
  virtual std::shared_ptr<User> kioskUser() const = 0;
  // The fleet's organizations, in the store's order.
  virtual std::vector<std::shared_ptr<ObservableOrganization>> organizations() const = 0;

  // An ordinary user login (the session's own; never throws for refused credentials).
  virtual base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) = 0;
  // Ends once the fleet holds organizations; fails when none came in time.
  virtual base::async::Task<void> waitForOrganizations() = 0;
  virtual void setCurrentOrganization(std::shared_ptr<ObservableOrganization> organization) = 0;
};

// Over the locator's UserStore and FleetStore (looked up now).
std::shared_ptr<KioskProvisioningSession> makeLocatorProvisioningSession(di::ServiceLocator& locator);

}  // namespace ulvi
