/*
 * Forwards session reads and actions straight to the UserStore and keeps no copy of its state, so
 * tracking happens in the store's own getters. The store must not be null, as no method checks it.
 */
#include "ulvi_common/presentation/top_bar/store/shell_session.h"

#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi {

bool UserStoreShellSession::isLoggedIn() const { return store_->isLoggedIn(); }
bool UserStoreShellSession::isKioskable() const { return store_->isKioskable(); }
bool UserStoreShellSession::isKarvoAdmin() const { return store_->isKarvoAdmin(); }
bool UserStoreShellSession::isAdmin() const { return store_->isAdmin(); }
std::shared_ptr<User> UserStoreShellSession::user() const { return store_->user(); }
base::async::Task<bool> UserStoreShellSession::switchToKiosk() { return store_->switchToKiosk(); }
base::async::Task<void> UserStoreShellSession::logout() { return store_->logout(); }

// Tests whether a role is present, not its value, so role 0 gives "0".
std::optional<std::string> roleText(const User* user) {
  if (!user || !user->role()) return std::nullopt;
  return std::to_string(*user->role());
}

}  // namespace ulvi
