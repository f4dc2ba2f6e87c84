#pragma once

// The kiosk account's login: authenticates on the logistic instance, the broker instance and the open API one
// after the other, always for any organization ("*"), chooses the record (logistic, else broker, else open
// API) and keeps the credentials, each server's kiosk JWT and record, and the logged-in flag.

#include <functional>
#include <memory>

#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/usecase/auth/server_authentication.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class LoginApiClientsInterface;
class SharedPreferenceHelper;
class TokenStore;

struct LoginKioskCaseOptions {
  // Default SourceKeys::current (no key: no edition, no request).
  std::function<SourceKeys()> serverKeys;
  // Default defaultUserReader().
  UserReader readUser;
};

class LoginKioskCaseImpl : public LoginKioskCase {
 public:
  using Options = LoginKioskCaseOptions;
  static constexpr std::string_view kAnyOrganization = "*";

  LoginKioskCaseImpl(std::shared_ptr<LoginApiClientsInterface> api, std::shared_ptr<TokenStore> tokenStore,
                     std::shared_ptr<SharedPreferenceHelper> preferences, Options options = {});

  // The chosen kiosk record; fails with "Invalid user" when no server accepted (nothing is stored then).
  base::async::Task<std::shared_ptr<User>> execute(LoginParams params) override;

 private:
  std::shared_ptr<LoginApiClientsInterface> api_;
  std::shared_ptr<TokenStore> tokenStore_;
  std::shared_ptr<SharedPreferenceHelper> preferences_;
  Options options_;
};

}  // namespace ulvi
