#pragma once

// What the home screen and the kiosk set-up login read of the session and do with it: who is signed in
// (UserStore), which servers hold a token and which kiosk account (TokenStore), the new-login flag and the
// organization list (FleetStore), and the move of the kiosk account to another organization. The locator's
// stores in the program, a fake in tests. Reads are tracked.
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_params.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_result.h"

namespace ulvi {
class User;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::home {

class HomeSessionInterface {
 public:
  virtual ~HomeSessionInterface() = default;

  // ---- UserStore ----
  // A person is signed in (the kiosk account alone does not count).
  virtual bool isLoggedIn() const = 0;
  virtual bool isKioskLoggedIn() const = 0;
  virtual bool isKarvoAdmin() const = 0;
  // The first signed-in person / the first kiosk account, or null.
  virtual std::shared_ptr<ulvi::User> user() const = 0;
  virtual std::shared_ptr<ulvi::User> kioskUser() const = 0;
  virtual base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) = 0;
  virtual base::async::Task<void> logout() = 0;

  // ---- TokenStore ----
  // Some server holds a person's token.
  virtual bool hasPrimaryUserJwt() const = 0;
  // The base URLs holding a person's token / a kiosk token, in the store's order.
  virtual std::vector<std::string> userJwtUrls() const = 0;
  virtual std::vector<std::string> kioskJwtUrls() const = 0;
  // The kiosk account held for `baseUrl`, or null.
  virtual std::shared_ptr<ulvi::User> kioskUserFor(const std::string& baseUrl) const = 0;

  // ---- FleetStore ----
  virtual bool isNewLogin() const = 0;
  virtual void clearNewLoginFlag() = 0;
  // The organization list holds one with this label.
  virtual bool hasOrganization(const std::string& label) const = 0;

  // ---- UpdateKioskDefaultOrganizationUseCase ----
  virtual base::async::Task<ulvi::usecase::UpdateKioskDefaultOrganizationResult> updateKioskDefaultOrganization(
      ulvi::usecase::UpdateKioskDefaultOrganizationParams params) = 0;
};

// Over the locator's UserStore, TokenStore, FleetStore and UpdateKioskDefaultOrganizationUseCase, each looked
// up when first used.
std::shared_ptr<HomeSessionInterface> makeLocatorHomeSession(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::home
