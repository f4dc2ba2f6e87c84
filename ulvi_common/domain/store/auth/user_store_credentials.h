#pragma once

// The part of UserStore the login screens consult before anybody logs in: the biometric state and the
// biometric login, the stored-credentials check and its 30 s cache, the credentials check of the new-user
// form, the start-up disclaimer and the required permissions. Only the store's own files and its test peer
// include this header.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::user_store_parts {

class SessionState;

class SessionCredentials {
 public:
  struct Deps {
    // Default: the process's KarvoSecureStorage.
    std::shared_ptr<KeyValueSecretStore> secureStorage;
    std::shared_ptr<LocalAuthentication> localAuthentication;
    std::shared_ptr<CheckCredentialsUseCase> checkCredentialsUseCase;
    Collaborator<LoginHistoryStore> loginHistory;
    Collaborator<PermissionServiceInterface> permissions;
    // The store's login, which a biometric login ends in.
    std::function<base::async::Task<void>(std::string, std::string, std::string)> login;
  };

  SessionCredentials(SessionState& state, Deps deps);
  ~SessionCredentials();
  SessionCredentials(const SessionCredentials&) = delete;
  SessionCredentials& operator=(const SessionCredentials&) = delete;

  // The start-up reads: the disclaimer, the permissions and the biometric state (not awaited).
  void start();

  bool consumeAutomaticBiometricsAllowance();
  base::async::Task<void> attemptBiometricLogin();
  base::async::Task<std::shared_ptr<User>> checkCredentials(std::string username, std::string password);
  base::async::Task<void> refreshStoredCredentialsCache();
  bool hasStoredCredentialsCached() const;
  void acceptDisclaimer();

  // ---- what the login and logout flows read and change ----
  bool biometricsAvailable() const { return isBiometricsAvailable_.peek(); }
  bool biometricsEnabled() const { return isBiometricsEnabled_.peek(); }
  // A login accepted the disclaimer (inside the login's action).
  void markDisclaimerAccepted() { ulvi_disclaimer_accepted_.set(true); }
  // After a login on a machine that could use biometrics but does not yet: the offer to enable them.
  void offerBiometrics();
  // A logout: the next automatic biometric login is skipped once.
  void suppressNextAutomaticBiometrics();

 private:
  friend class ulvi::UserStore;

  base::async::Task<void> initializeFromStorage();
  base::async::Task<void> autologin();
  base::async::Task<void> initializeBiometrics();
  base::async::Task<void> checkPermissionsStatus();
  // The stored-credentials check behind refreshStoredCredentialsCache.
  base::async::Task<bool> checkStoredCredentials();

  SessionState& state_;
  Deps deps_;
  std::unique_ptr<BiometricService> biometricService_;

  base::rx::Observable<bool> ulvi_disclaimer_accepted_{false, "_UserStore.ulvi_disclaimer_accepted"};
  base::rx::Observable<bool> areAllPermissionsAccepted_{false, "_UserStore.areAllPermissionsAccepted"};
  base::rx::Observable<bool> canAuthenticateWithBiometrics_{false, "_UserStore.canAuthenticateWithBiometrics"};
  base::rx::Observable<bool> isBiometricsAvailable_{false, "_UserStore.isBiometricsAvailable"};
  base::rx::Observable<bool> isBiometricsEnabled_{false, "_UserStore.isBiometricsEnabled"};
  base::rx::Observable<bool> showBiometricPrompt_{false, "_UserStore.showBiometricPrompt"};
  base::rx::Observable<std::optional<bool>> cachedHasStoredCredentials_{std::nullopt,
                                                                        "_UserStore._cachedHasStoredCredentials"};
  base::rx::Observable<std::optional<UserStore::Clock::time_point>> lastCredentialsCheck_{
      std::nullopt, "_UserStore._lastCredentialsCheck"};
  base::rx::Observable<bool> suppressAutomaticBiometrics_{false, "_UserStore.suppressAutomaticBiometrics"};
  base::rx::Computed<bool> shouldShowPermissionDisclaimer_;
};

}  // namespace ulvi::user_store_parts
