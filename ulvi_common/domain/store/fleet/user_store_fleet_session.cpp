/*
 * Forwards each session read and each history call to the store its adapter holds. Nothing is
 * cached here, so a read reflects the store at the moment of the call, and whatever the store
 * throws reaches the caller.
 */
#include "ulvi_common/domain/store/fleet/user_store_fleet_session.h"

#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"

namespace ulvi {

bool UserStoreFleetSession::isLoggedIn() const { return store_->isLoggedIn(); }
bool UserStoreFleetSession::isKioskLoggedIn() const { return store_->isKioskLoggedIn(); }
std::shared_ptr<User> UserStoreFleetSession::user() const { return store_->user(); }
std::shared_ptr<User> UserStoreFleetSession::kioskUser() const { return store_->kioskUser(); }
std::optional<std::string> UserStoreFleetSession::userOrgLabel() const { return store_->userOrgLabel(); }
bool UserStoreFleetSession::isKioskable() const { return store_->isKioskable(); }
bool UserStoreFleetSession::isKarvoAdmin() const { return store_->isKarvoAdmin(); }

base::async::Task<void> LoginHistoryUserOrganizations::saveUserOrganization(std::string email,
                                                                            std::string organizationLabel) {
  // The strings arrive by value and so live in this coroutine's frame, which makes moving them on
  // valid even if the body runs after the caller's own strings are gone.
  co_await store_->saveUserOrganization(std::move(email), std::move(organizationLabel));
}

base::async::Task<std::optional<std::string>> LoginHistoryUserOrganizations::getUserOrganization(std::string email) {
  co_return co_await store_->getUserOrganization(std::move(email));
}

}  // namespace ulvi
