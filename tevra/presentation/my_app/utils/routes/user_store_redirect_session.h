#pragma once

// The redirect's view of the live session: the user store, the current organization and the machine kind.

#include <functional>
#include <memory>

#include "tevra/presentation/my_app/utils/routes/app_redirect.h"

namespace ulvi {
class UserStore;
class ObservableOrganization;
}  // namespace ulvi

namespace tevra::presentation::my_app {

class UserStoreRedirectSession final : public RedirectSession {
 public:
  using CurrentOrganization = std::function<std::shared_ptr<ulvi::ObservableOrganization>()>;

  // `currentOrganization` defaults to the fleet store in the service locator; `linuxKiosk` to KarvoApp::isLinuxKiosk.
  explicit UserStoreRedirectSession(std::shared_ptr<ulvi::UserStore> users,
                                    CurrentOrganization currentOrganization = {},
                                    std::function<bool()> linuxKiosk = {});

  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  bool isSyncingAfterLogin() const override;
  bool isKarvoAdmin() const override;
  bool isLinuxKiosk() const override;
  bool hasCurrentOrganization() const override;
  std::optional<std::string> role() const override;

  // The home choice: an organization's administrator (not one of the maker's) whose organization offers the
  // guided installation gets its setup screen.
  bool homeShowsSotraSetup() const;

  ulvi::UserStore& users() const { return *users_; }

 private:
  std::shared_ptr<ulvi::UserStore> users_;
  CurrentOrganization currentOrganization_;
  std::function<bool()> linuxKiosk_;
};

}  // namespace tevra::presentation::my_app
