/*
 * Adapts a shared UserStore to the SmartLoginSession interface that the login flow works against.
 * Calls are forwarded and no answer is cached, so results follow the store's present state.
 */
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"

#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi {
namespace {

class UserStoreSession final : public SmartLoginSession {
 public:
  explicit UserStoreSession(std::shared_ptr<UserStore> users) : users_(std::move(users)) {}
  base::async::Task<void> login(std::string username, std::string password, std::string label) override {
    return users_->login(std::move(username), std::move(password), std::move(label));
  }
  bool isLoggedIn() const override { return users_->isLoggedIn(); }
  bool isKioskLoggedIn() const override { return users_->isKioskLoggedIn(); }
  bool isKioskable() const override { return users_->isKioskable(); }
  std::shared_ptr<User> user() const override { return users_->user(); }
  std::shared_ptr<User> kioskUser() const override { return users_->kioskUser(); }
  // Either kind of administrator counts, but only with a regular login; a kiosk login is not
  // consulted here.
  bool isAdministrator() const override {
    return users_->isLoggedIn() && (users_->isAdmin() || users_->isKarvoAdmin());
  }

 private:
  std::shared_ptr<UserStore> users_;
};

}  // namespace

// The store must not be null, as the session's methods dereference it unchecked. The session
// shares ownership, so the store lives at least as long.
std::unique_ptr<SmartLoginSession> makeUserStoreSession(std::shared_ptr<UserStore> users) {
  return std::make_unique<UserStoreSession>(std::move(users));
}

}  // namespace ulvi
