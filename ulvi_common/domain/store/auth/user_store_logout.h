#pragma once

// The part of UserStore that ends a person's session: one logout at a time (a second one joins it), on the
// kiosk path or the normal path (see user_store.h). Only the store's own files and its test peer include this
// header.

#include <memory>
#include <optional>
#include <string>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::user_store_parts {

class SessionCredentials;
class SessionLifetime;
class SessionState;

class LogoutFlow {
 public:
  struct Deps {
    std::shared_ptr<SaveLoginStatusUseCase> saveLoginStatusUseCase;
    std::shared_ptr<ErrorStore> errorStore;
    Collaborator<KarvoDataSyncerStoreInterface> syncers;
    Collaborator<FleetCacheManagerInterface> fleetCache;
    Collaborator<NetworkMetricsServiceInterface> networkMetrics;
    Collaborator<KioskAuthServiceInterface> kioskAuth;
    Collaborator<SessionRouterInterface> router;
  };

  LogoutFlow(SessionState& state, SessionCredentials& credentials, SessionLifetime& lifetime, Deps deps);
  LogoutFlow(const LogoutFlow&) = delete;
  LogoutFlow& operator=(const LogoutFlow&) = delete;

  base::async::Task<void> logout();
  // True from the start to the end of a logout.
  bool isLoggingOut() const { return isLoggingOut_; }

 private:
  friend struct ulvi::UserStoreTestPeer;

  // The kiosk path keeps the machine's kiosk session: this machine is kioskable, a kiosk account is held and
  // the person leaving (`leaving`, the first user record) is of its organization or of the maker's.
  bool takesKioskLogoutPath(const std::shared_ptr<User>& leaving) const;
  // The two paths of logout; failures outside their own guarded steps are passed on.
  base::async::Task<void> logoutKioskPath(std::optional<std::string> leavingUsername);
  base::async::Task<void> logoutNormalPath(std::optional<std::string> leavingUsername);
  // Empties the session's stores (SessionState::clearSessionStoreStep) a step a loop turn, then hands the freed
  // memory back on a turn of its own. Failures are passed on.
  base::async::Task<void> clearSessionStores();
  // Deletes the fleet cache entries of the user who logs out (nothing without a user name).
  base::async::Task<void> clearFleetCacheOf(std::optional<std::string> username);
  // One logout; `logout` runs it or joins the one running.
  base::async::Task<void> runLogout();

  SessionState& state_;
  SessionCredentials& credentials_;
  SessionLifetime& lifetime_;
  Deps deps_;

  bool isLoggingOut_ = false;
  // The running logout, which a second one joins.
  std::optional<base::async::Completer<void>> logoutRun_;
};

}  // namespace ulvi::user_store_parts
