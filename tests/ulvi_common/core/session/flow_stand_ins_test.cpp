// Stand-ins for the login and logout flows of UserStore, which the inactivity and biometric tests trigger,
// until user_store_login.cpp and user_store_logout.cpp exist. Each does the first steps of its flow that those
// tests observe (the login asks the login use case; the logout suppresses the next automatic biometric login,
// stops the activity monitoring and removes the person's tokens), so the tests hold for the real flows too.
// Delete a stand-in when its flow's file lands.

#include "base/rx/batch.h"
#include "tests/ulvi_common/core/session/session_fakes.h"

namespace ulvi {

#if !__has_include("ulvi_common/core/session/user_store_login.cpp")
base::async::Task<void> UserStore::login(std::string username, std::string password, std::string organizationLabel,
                                         bool) {
  LoginParams params{std::move(username), std::move(password), std::move(organizationLabel)};
  co_await loginUseCase_->execute(std::move(params));
}
#endif

#if !__has_include("ulvi_common/core/session/user_store_logout.cpp")
base::async::Task<void> UserStore::logout() {
  base::rx::action("_UserStore.logout", [&] { suppressAutomaticBiometrics_.set(true); });
  if (auto manager = activityManager()) manager->stopMonitoring();
  clearUserTokens();
  co_return;
}
#endif

}  // namespace ulvi
