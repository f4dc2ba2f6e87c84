#include "tevra/presentation/my_app/utils/routes/user_store_redirect_session.h"

#include <stdexcept>

#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::presentation::my_app {

UserStoreRedirectSession::UserStoreRedirectSession(std::shared_ptr<ulvi::UserStore> users,
                                                   CurrentOrganization currentOrganization,
                                                   std::function<bool()> linuxKiosk)
    : users_(std::move(users)),
      currentOrganization_(std::move(currentOrganization)),
      linuxKiosk_(std::move(linuxKiosk)) {
  if (!users_) throw std::invalid_argument("UserStoreRedirectSession needs a UserStore");
  if (!currentOrganization_) {
    currentOrganization_ = []() -> std::shared_ptr<ulvi::ObservableOrganization> {
      auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>();
      return fleet ? fleet->currentOrganization() : nullptr;
    };
  }
  if (!linuxKiosk_) linuxKiosk_ = [] { return ulvi::KarvoApp::isLinuxKiosk(); };
}

bool UserStoreRedirectSession::isLoggedIn() const { return users_->isLoggedIn(); }
bool UserStoreRedirectSession::isKioskLoggedIn() const { return users_->isKioskLoggedIn(); }
bool UserStoreRedirectSession::isSyncingAfterLogin() const { return users_->isSyncingAfterLogin(); }
bool UserStoreRedirectSession::isKarvoAdmin() const { return users_->isKarvoAdmin(); }
bool UserStoreRedirectSession::isLinuxKiosk() const { return linuxKiosk_(); }
bool UserStoreRedirectSession::hasCurrentOrganization() const { return currentOrganization_() != nullptr; }

std::optional<std::string> UserStoreRedirectSession::role() const {
  const auto holder = users_->isLoggedIn() ? users_->userForCurrentOrganization() : users_->kioskUser();
  if (!holder || !holder->role()) return std::nullopt;
  return std::to_string(*holder->role());
}

bool UserStoreRedirectSession::homeShowsSotraSetup() const {
  if (!users_->isAdmin() || users_->isKarvoAdmin()) return false;
  const auto organization = currentOrganization_();
  // The guided installation is offered where the core server serves the organization.
  return organization && organization->apiInstanceType() == ulvi::ApiType::ulvicore;
}

}  // namespace tevra::presentation::my_app
