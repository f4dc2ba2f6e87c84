/*
 * Answers the home screen's session questions by forwarding each call to a store that the service
 * locator supplies. No session state is kept here: a store is looked up again on each call, so the
 * answers follow whatever the locator holds at that moment. Reads go through three small
 * accessors, while the login, the logout and the kiosk move are coroutines that look up their
 * target themselves and await it.
 */
#include "tevra/presentation/features/home/store/home_session.h"

#include <utility>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"

namespace tevra::home {

namespace {

class LocatorHomeSession final : public HomeSessionInterface {
 public:
  explicit LocatorHomeSession(ulvi::di::ServiceLocator& locator) : locator_(locator) {}

  bool isLoggedIn() const override { return users().isLoggedIn(); }
  bool isKioskLoggedIn() const override { return users().isKioskLoggedIn(); }
  bool isKarvoAdmin() const override { return users().isKarvoAdmin(); }
  std::shared_ptr<ulvi::User> user() const override { return users().user(); }
  std::shared_ptr<ulvi::User> kioskUser() const override { return users().kioskUser(); }
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel) override {
    // The looked-up pointer is a local of the coroutine, so it stays in the coroutine's frame for
    // as long as the awaited login runs.
    auto store = locator_.get<ulvi::UserStore>();
    co_await store->login(std::move(username), std::move(password), std::move(organizationLabel));
  }
  base::async::Task<void> logout() override {
    auto store = locator_.get<ulvi::UserStore>();
    co_await store->logout();
  }

  bool hasPrimaryUserJwt() const override { return tokens().getPrimaryUserJWT().has_value(); }
  std::vector<std::string> userJwtUrls() const override { return tokens().userJwts().keys(); }
  std::vector<std::string> kioskJwtUrls() const override { return tokens().getAvailableKioskAPIInstances(); }
  std::shared_ptr<ulvi::User> kioskUserFor(const std::string& baseUrl) const override {
    return tokens().getKioskUser(baseUrl);
  }

  bool isNewLogin() const override { return fleet().isNewLogin(); }
  void clearNewLoginFlag() override { fleet().clearNewLoginFlag(); }
  bool hasOrganization(const std::string& label) const override {
    // Null entries are skipped and the label must match exactly, so "Karvo" does not find "karvo".
    // An empty list gives false.
    for (const auto& organization : fleet().organizationList())
      if (organization && organization->organizationLabel() == label) return true;
    return false;
  }

  base::async::Task<ulvi::usecase::UpdateKioskDefaultOrganizationResult> updateKioskDefaultOrganization(
      ulvi::usecase::UpdateKioskDefaultOrganizationParams params) override {
    auto useCase = locator_.get<ulvi::usecase::UpdateKioskDefaultOrganizationUseCase>();
    co_return co_await useCase->execute(std::move(params));
  }

 private:
  // The reference outlives the pointer that the lookup returned, so something else, such as the
  // locator, must own the store while the caller uses it.
  ulvi::UserStore& users() const { return *locator_.get<ulvi::UserStore>(); }
  ulvi::TokenStore& tokens() const { return *locator_.get<ulvi::TokenStore>(); }
  ulvi::FleetStore& fleet() const { return *locator_.get<ulvi::FleetStore>(); }

  // Held by reference: the locator must outlive this session and every task started from it.
  ulvi::di::ServiceLocator& locator_;
};

}  // namespace

std::shared_ptr<HomeSessionInterface> makeLocatorHomeSession(ulvi::di::ServiceLocator& locator) {
  return std::make_shared<LocatorHomeSession>(locator);
}

}  // namespace tevra::home
