#pragma once

// The part of UserStore that every session flow shares: who is logged in (derived from the token store), the
// last login and its `success` pulse, the post-login synchronisation progress, the kiosk flags, the plain
// listeners, and the steps several flows take (clearing tokens, emptying the session's stores). Its cells are
// public to the other parts of the store: the login, logout and impersonation flows all write them. Only the
// store's own files and its test peer include this header.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::user_store_parts {

class SessionState {
 public:
  struct Deps {
    // Default: the TokenStore of the service locator.
    std::shared_ptr<TokenStore> tokenStore;
    base::async::Scheduler* scheduler = nullptr;
    std::function<bool()> isLinuxKiosk;
    std::function<SourceKeys()> serverKeys;
    Collaborator<FleetStoreSessionInterface> fleetStore;
    Collaborator<AlertStoreSessionInterface> alertStore;
    Collaborator<AlertFilterStoreSessionInterface> alertFilterStore;
    Collaborator<NotificationChannelStoreSessionInterface> notificationChannelStore;
    Collaborator<UserListStoreSessionInterface> userList;
    Collaborator<CustomizationStatusesSessionInterface> customizationStatuses;
  };

  explicit SessionState(Deps deps);
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

  TokenStore& tokenStore() const { return *deps_.tokenStore; }
  base::async::Scheduler& scheduler() const { return *deps_.scheduler; }
  bool linuxKiosk() const;
  SourceKeys serverKeys() const;
  std::shared_ptr<FleetStoreSessionInterface> fleetStore() const { return deps_.fleetStore.get(); }

  // The token store's `users`.
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const;
  // The first record of the token store's `users` / `kioskUsers`, or null (tracked reads).
  std::shared_ptr<User> user() const;
  std::shared_ptr<User> kioskUser() const;
  bool isLoggedIn() const { return isLoggedIn_.get(); }
  bool isKioskLoggedIn() const { return isKioskLoggedIn_.get(); }
  bool isKarvoAdmin() const { return isKarvoAdmin_.get(); }
  // The role code of a ROLES key; the user's role equals it.
  static bool hasRole(const std::shared_ptr<User>& user, std::string_view roleKey);

  // Sets `syncCurrentStep` and `syncProgress` together (an action).
  void setSyncStep(std::string step, double progress);
  // `syncApiStatuses` as one JSON array (the text dump's form; an untracked read).
  std::string syncApiStatusesText() const;
  // Replaces `syncApiStatuses` by a new list (an action).
  void setSyncApiStatuses(const std::vector<base::json::Json>& statuses);
  // Every user record and user JWT of the token store, also a JWT without a record (TokenStore::clearUserSessions).
  void clearUserTokens();
  // The same for the kiosk records and kiosk JWTs.
  void clearKioskTokens();
  // Empties the fleet (when `fleet`), alert, alert filter and notification channel stores, in that order;
  // a store that is not available is skipped. Failures are passed on.
  void clearSessionStores(bool fleet = true);
  // The logout's emptying, one store a step (steps 0 to kLogoutClearSteps - 1), so that a caller can give the
  // loop a turn between them: the four stores above in their order, then the organization's user list, then its
  // customization statuses. Each step is an action; a store that is not available is skipped; failures are
  // passed on.
  static constexpr int kLogoutClearSteps = 6;
  void clearSessionStoreStep(int step);

  UserStore::ListenerId addListener(std::function<void()> listener);
  void removeListener(UserStore::ListenerId id);
  // Calls every listener registered now, in registration order; a throwing listener is logged.
  void notifyListeners();

  // ---- cells, in text dump order ----
  base::rx::Observable<std::optional<std::string>> custom_title{std::nullopt, "_UserStore.custom_title"};
  base::rx::Observable<std::optional<std::string>> email{std::nullopt, "_UserStore.email"};
  base::rx::Observable<std::optional<std::string>> userOrgLabel{std::nullopt, "_UserStore.userOrgLabel"};
  base::rx::Observable<bool> success{false, "_UserStore.success"};
  base::rx::Observable<bool> oneSignalEnabled{false, "_UserStore.oneSignalEnabled"};
  base::rx::Observable<UserStore::LoginFuture> loginFuture;
  base::rx::Observable<bool> isKioskable{false, "_UserStore.isKioskable"};
  base::rx::Observable<bool> isKioskDevice{false, "_UserStore.isKioskDevice"};
  base::rx::Observable<bool> isPatternEnabled{false, "_UserStore.isPatternEnabled"};
  base::rx::Observable<bool> isPatternSetup{false, "_UserStore.isPatternSetup"};
  base::rx::Observable<bool> isKioskLogging{false, "_UserStore.isKioskLogging"};
  base::rx::Observable<bool> isPatternLoginKiosk{false, "_UserStore.isPatternLoginKiosk"};
  base::rx::Observable<bool> isSyncingAfterLogin{false, "_UserStore.isSyncingAfterLogin"};
  base::rx::Observable<std::string> syncCurrentStep{std::string(), "_UserStore.syncCurrentStep"};
  base::rx::Observable<double> syncProgress{0.0, "_UserStore.syncProgress"};
  base::rx::Observable<std::shared_ptr<const std::vector<base::json::Json>>> syncApiStatuses;

  // ---- derived values (UserStore reads the others) ----
 private:
  friend class ulvi::UserStore;

  base::rx::Computed<bool> isLoggedIn_;
  base::rx::Computed<bool> isKioskLoggedIn_;
  base::rx::Computed<std::shared_ptr<User>> userForCurrentOrganization_;
  base::rx::Computed<bool> isLoading_;
  base::rx::Computed<bool> isKarvoAdmin_;
  base::rx::Computed<bool> isNurse_;
  base::rx::Computed<bool> isAdmin_;
  base::rx::Computed<bool> isMedAdmin_;
  base::rx::Computed<bool> isMedical_;

  Deps deps_;
  std::map<UserStore::ListenerId, std::function<void()>> listeners_;
  UserStore::ListenerId nextListenerId_ = 1;
  base::rx::Disposer successReaction_;
};

}  // namespace ulvi::user_store_parts
