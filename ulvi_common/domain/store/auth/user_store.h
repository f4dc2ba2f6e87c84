#pragma once

// UserStore: the one session store of the process. Who is logged in is derived from the token store's maps
// (`users`: the person, `kioskUsers`: the machine's kiosk account); the store keeps the session's own state
// (last login, success pulse, synchronisation progress, inactivity, biometric, disclaimer and password-screen
// flags, JWT lifetimes) and runs the session flows. It is a reactive store (observable fields, computed
// values, actions) and a change notifier: plain listeners registered with addListener are called by
// notifyListeners. Loop thread only.
//
// The members are implemented in these files:
//   user_store.cpp               construction and start-up, fields, derived values, listeners, reset, text dump,
//                                the service lookup and the small helpers the flows share
//   user_store_inactivity.cpp    configureInactivity, setInactivityTimeout, setInactivityMonitoringEnabled,
//                                extendJwtLifetime, startInactivityMonitoring and its two handlers
//   user_store_biometrics.cpp    initializeFromStorage, autologin, initializeBiometrics,
//                                consumeAutomaticBiometricsAllowance, attemptBiometricLogin, checkCredentials,
//                                refreshStoredCredentialsCache, hasStoredCredentialsCached, acceptDisclaimer,
//                                checkPermissionsStatus, shouldShowPermissionDisclaimer
//   user_store_login.cpp         login, loginAsKiosk, switchToKiosk
//   user_store_logout.cpp        logout, impersonate
//   user_store_who_am_i.cpp      the JWT lifetime setters and scheduleLogout, used by WhoAmIUseCase
//   user_store_password.cpp      showForgotPassword, handleResetSuccess, showLoginForm,
//                                setSendingResetPasswordEmail, setPasswordChanging, resetPasswordRequest,
//                                changePassword
//
// State: the store keeps no token. isLoggedIn/isKioskLoggedIn, user, kioskUser, userForCurrentOrganization and
// the role values derive from TokenStore's users/kioskUsers; its own cells hold the last login, the 200 ms
// `success` pulse, the post-login synchronisation steps, the inactivity settings, one JwtLifetime per server
// and the biometric, disclaimer and password-screen flags. Plain listeners (the synchronisation overlay) are
// called by notifyListeners. State is private; tests reach in through UserStoreTestPeer.
//
// Collaborators: the nine use cases are given to the constructor. Every other collaborator (syncer registry,
// live stores, activity manager, router, error display, metrics, ...) is an abstract class in interfaces/, given
// in Services as a Collaborator: registerUserStore passes handles on the service locator, resolved when a flow
// first needs them (most are registered after the store, and the fleet store's own factory reads this store).
// One not registered when the store starts is logged once then (USER); a flow skips it. The session's use cases
// (domain/usecase/auth) reach the servers through ApiClientsInterface / LoginApiClientsInterface.
//
// Single flight: a login, kiosk login or impersonation started while one runs ends at once without effect; a
// second logout joins the running one.
//
// Logout takes the kiosk path (a person of the kiosk's organization, or of the maker's, on a kioskable machine
// that holds a kiosk account: only the person's tokens go, the syncers restart on the kiosk's JWTs, "/kiosk")
// or the normal path (syncers and metrics stopped before the tokens go, "/login"; a Linux kiosk keeps its kiosk
// tokens and, while its kiosk account is held, ends as the kiosk path does: registry initialize, "/kiosk"). The leaving
// user's fleet cache is deleted by the name read before the tokens go. Who-am-I never writes back a user logged out
// while its request was out. Biometrics are never offered on Linux (UnavailableLocalAuthentication).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_future.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/domain/store/auth/collaborator.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

class AlertFilterStoreSessionInterface;
class AlertStoreSessionInterface;
class BiometricService;
class ChangePasswordUseCase;
class CheckCredentialsUseCase;
class ErrorDisplayServiceInterface;
class ErrorStore;
class FleetCacheManagerInterface;
class FleetStoreSessionInterface;
class ImpersonateUserUseCase;
class IsLoggedInUseCase;
class KarvoDataSyncerStoreInterface;
class KeyValueSecretStore;
class KioskAuthServiceInterface;
class KioskLoginDialogStoreInterface;
class LanguageStoreInterface;
class LocalAuthentication;
class LoginHistoryStore;
class LoginKioskCase;
class LoginUseCase;
class NetworkMetricsServiceInterface;
class NotificationChannelStoreSessionInterface;
class OneSignalServiceInterface;
class PanelControllerInterface;
class PermissionServiceInterface;
class PopupStore;
class ResetPasswordRequestUseCase;
class SaveLoginStatusUseCase;
class SessionRouterInterface;
class StatisticsStoreSessionInterface;
class StoreResetInterface;
class TokenStore;
class User;
class UserActivityManagerInterface;
class WhoAmIUseCase;

// What the store takes besides its nine use-case collaborators. Every member may stay empty.
struct UserStoreServices {
  // Default: the TokenStore of the service locator.
  std::shared_ptr<TokenStore> tokenStore;
  // Default: the process's KarvoSecureStorage.
  std::shared_ptr<KeyValueSecretStore> secureStorage;
  // Default: the platform's (never available on Linux).
  std::shared_ptr<LocalAuthentication> localAuthentication;
  // Timers of the store (success pulse, scheduled work); default Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;
  // Default KarvoApp::isLinuxKiosk.
  std::function<bool()> isLinuxKiosk;
  // Default SourceKeys::current.
  std::function<SourceKeys()> serverKeys;

  // Optional: a flow skips one that is absent when it needs it. registerUserStore passes handles on the
  // service locator, resolved on first use; one not registered at start-up is logged once then.
  Collaborator<LoginHistoryStore> loginHistory;
  Collaborator<KarvoDataSyncerStoreInterface> syncers;
  Collaborator<FleetStoreSessionInterface> fleetStore;
  Collaborator<AlertStoreSessionInterface> alertStore;
  Collaborator<AlertFilterStoreSessionInterface> alertFilterStore;
  Collaborator<NotificationChannelStoreSessionInterface> notificationChannelStore;
  Collaborator<StatisticsStoreSessionInterface> statisticsStore;
  Collaborator<StoreResetInterface> storeReset;
  Collaborator<FleetCacheManagerInterface> fleetCache;
  Collaborator<UserActivityManagerInterface> activityManager;
  Collaborator<PermissionServiceInterface> permissions;
  Collaborator<ErrorDisplayServiceInterface> errorDisplay;
  Collaborator<NetworkMetricsServiceInterface> networkMetrics;
  Collaborator<PopupStore> popupStore;
  Collaborator<KioskAuthServiceInterface> kioskAuth;
  Collaborator<KioskLoginDialogStoreInterface> kioskLoginDialog;
  Collaborator<PanelControllerInterface> panel;
  Collaborator<OneSignalServiceInterface> oneSignal;
  Collaborator<SessionRouterInterface> router;
  Collaborator<LanguageStoreInterface> languageStore;
  Collaborator<ImpersonateUserUseCase> impersonateUserUseCase;

  // ---- user_store_login.cpp ----
  // The version of the loaded package information, or none while it is not loaded; default
  // KarvoApp::packageInfo.
  std::function<std::optional<std::string>()> packageVersion;
  // Loads the package information in the background after a login that found none; default
  // KarvoApp::initialize.
  std::function<base::async::Task<void>()> initializeEdition;
};

// The lifetime of one server's JWT as that server's who-am-I answer reported it.
struct JwtLifetime {
  std::optional<wire::DateTime> lastAction;
  std::optional<wire::DateTime> expiration;
  std::optional<double> secondsUntilExpiration;
  friend bool operator==(const JwtLifetime&, const JwtLifetime&) = default;
};

// The servers whose JWT lifetimes the store keeps, in text-dump order.
enum class JwtServer { logistic, broker, openAPI };

class UserStore : public UserStoreInterface {
 public:
  using LoginFuture = base::rx::ObservableFuture<std::shared_ptr<User>>;
  using ListenerId = std::size_t;
  using Clock = std::chrono::system_clock;

  // The default idle time before the inactivity logout.
  static constexpr base::async::Millis kDefaultInactivityTimeout{600'000};
  // How long `success` stays true after it changed.
  static constexpr base::async::Millis kSuccessPulse{200};
  // How long a stored-credentials check stays valid.
  static constexpr std::chrono::seconds kStoredCredentialsCacheLifetime{30};
  // The secure-storage key of the accepted disclaimer ("true").
  static constexpr std::string_view kDisclaimerAcceptedKey = "ulvi_disclaimer_accepted";

  using Services = UserStoreServices;

  // Runs the start-up sequence and returns at once (the storage reads and the biometric set-up go on).
  UserStore(std::shared_ptr<IsLoggedInUseCase> isLoggedInUseCase,
            std::shared_ptr<SaveLoginStatusUseCase> saveLoginStatusUseCase, std::shared_ptr<LoginUseCase> loginUseCase,
            std::shared_ptr<LoginKioskCase> loginKioskCase, std::shared_ptr<ErrorStore> errorStore,
            std::shared_ptr<ResetPasswordRequestUseCase> resetPasswordRequestUseCase,
            std::shared_ptr<ChangePasswordUseCase> changePasswordUseCase, std::shared_ptr<WhoAmIUseCase> whoAmIUseCase,
            std::shared_ptr<CheckCredentialsUseCase> checkCredentialsUseCase, Services services = {});
  ~UserStore() override;
  UserStore(const UserStore&) = delete;
  UserStore& operator=(const UserStore&) = delete;

  // The one shared, already completed login future whose value is null: the initial `loginFuture`.
  static const LoginFuture& emptyLoginResponse();

  // ---- session values (tracked reads) ----
  bool isLoggedIn() const override;
  bool isKioskLoggedIn() const override;
  const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& loggedInUsers() const override;
  // The first record of the token store's `users` / `kioskUsers`, or null.
  std::shared_ptr<User> user() const;
  std::shared_ptr<User> kioskUser() const override;
  // The user of the current organization's server instance; see user_store.cpp. Never fails.
  std::shared_ptr<User> userForCurrentOrganization() const;
  // `loginFuture` is pending.
  bool isLoading() const;
  // Some held user record has role 5, whatever organization is on screen.
  bool isKarvoAdmin() const;
  // The role of userForCurrentOrganization (false without one).
  bool isNurse() const;
  bool isAdmin() const;
  bool isMedAdmin() const;
  bool isMedical() const;
  // The last stored-credentials check while younger than 30 s, else false.
  bool hasStoredCredentialsCached() const;
  // True unless the disclaimer and all permissions were accepted.
  bool shouldShowPermissionDisclaimer() const;

  // ---- fields (tracked reads) ----
  bool ulvi_disclaimer_accepted() const { return ulvi_disclaimer_accepted_.get(); }
  bool areAllPermissionsAccepted() const { return areAllPermissionsAccepted_.get(); }
  const std::optional<std::string>& custom_title() const { return custom_title_.get(); }
  const std::optional<std::string>& email() const { return email_.get(); }
  const std::optional<std::string>& userOrgLabel() const { return userOrgLabel_.get(); }
  bool success() const { return success_.get(); }
  bool oneSignalEnabled() const { return oneSignalEnabled_.get(); }
  const LoginFuture& loginFuture() const { return loginFuture_.get(); }
  bool isKioskable() const { return isKioskable_.get(); }
  bool isKioskDevice() const { return isKioskDevice_.get(); }
  bool isPatternEnabled() const { return isPatternEnabled_.get(); }
  bool isPatternSetup() const { return isPatternSetup_.get(); }
  base::async::Millis inactivityTimeout() const { return inactivityTimeout_.get(); }
  bool isInactivityMonitoringEnabled() const { return isInactivityMonitoringEnabled_.get(); }
  bool canAuthenticateWithBiometrics() const { return canAuthenticateWithBiometrics_.get(); }
  bool isBiometricsAvailable() const { return isBiometricsAvailable_.get(); }
  bool isBiometricsEnabled() const { return isBiometricsEnabled_.get(); }
  bool showBiometricPrompt() const { return showBiometricPrompt_.get(); }
  bool showingForgotPassword() const { return showingForgotPassword_.get(); }
  bool showingResetSuccess() const { return showingResetSuccess_.get(); }
  bool showingConfirmNewPassword() const { return showingConfirmNewPassword_.get(); }
  bool showingPasswordChanged() const { return showingPasswordChanged_.get(); }
  bool isSendingResetPasswordEmail() const { return isSendingResetPasswordEmail_.get(); }
  bool isPasswordConfirming() const { return isPasswordConfirming_.get(); }
  bool isPasswordChanging() const { return isPasswordChanging_.get(); }
  // The servers the last password change could not change it on (it succeeded on the others).
  const std::vector<std::string>& passwordChangeFailedServers() const { return passwordChangeFailedServers_.get(); }
  const std::optional<std::string>& resetEmail() const { return resetEmail_.get(); }
  const std::optional<std::string>& resetPasswordToken() const { return resetPasswordToken_.get(); }
  bool isKioskLogging() const { return isKioskLogging_.get(); }
  bool isPatternLoginKiosk() const { return isPatternLoginKiosk_.get(); }
  bool isSyncingAfterLogin() const { return isSyncingAfterLogin_.get(); }
  const std::string& syncCurrentStep() const { return syncCurrentStep_.get(); }
  double syncProgress() const { return syncProgress_.get(); }
  // Per-server status maps of the maker administrators' organization fetch.
  const std::vector<base::json::Json>& syncApiStatuses() const;
  // One server's JWT lifetime (a tracked read of that server's cell).
  const JwtLifetime& jwtLifetime(JwtServer server) const { return jwtCell(server).get(); }
  // The same values under their field names.
  const std::optional<wire::DateTime>& jwtLogisticLastAction() const {
    return jwtLifetime(JwtServer::logistic).lastAction;
  }
  const std::optional<wire::DateTime>& jwtLogisticExpiration() const {
    return jwtLifetime(JwtServer::logistic).expiration;
  }
  const std::optional<double>& jwtLogisticSecondsUntilExpiration() const {
    return jwtLifetime(JwtServer::logistic).secondsUntilExpiration;
  }
  const std::optional<wire::DateTime>& jwtBrokerLastAction() const { return jwtLifetime(JwtServer::broker).lastAction; }
  const std::optional<wire::DateTime>& jwtBrokerExpiration() const { return jwtLifetime(JwtServer::broker).expiration; }
  const std::optional<double>& jwtBrokerSecondsUntilExpiration() const {
    return jwtLifetime(JwtServer::broker).secondsUntilExpiration;
  }
  const std::optional<wire::DateTime>& jwtOpenAPILastAction() const {
    return jwtLifetime(JwtServer::openAPI).lastAction;
  }
  const std::optional<wire::DateTime>& jwtOpenAPIExpiration() const {
    return jwtLifetime(JwtServer::openAPI).expiration;
  }
  const std::optional<double>& jwtOpenAPISecondsUntilExpiration() const {
    return jwtLifetime(JwtServer::openAPI).secondsUntilExpiration;
  }
  bool suppressAutomaticBiometrics() const { return suppressAutomaticBiometrics_.get(); }
  // Plain field: true from the start to the end of a logout.
  bool isLoggingOut() const { return isLoggingOut_; }

  // ---- written by the login layer and the root view ----
  // Once this machine's kiosk account has authenticated.
  void setIsKioskable(bool value);
  // At the root view's first frame on a Linux kiosk.
  void setIsKioskDevice(bool value);

  // ---- change notifier ----
  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);
  // Calls every listener registered now, in registration order; a throwing listener is logged.
  void notifyListeners();

  // ---- user_store.cpp ----
  // Action: `email` absent, `success` false, `loginFuture` the empty response.
  void reset();
  // One "name: value" entry per field and derived value, joined by ",\n", ending in "\n    ".
  std::string toString() const;

  // ---- user_store_login.cpp ----
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel,
                                bool clearStores = true);
  base::async::Task<void> loginAsKiosk(std::string name, std::string password, std::string organizationLabel);
  base::async::Task<bool> switchToKiosk();

  // ---- user_store_logout.cpp ----
  base::async::Task<void> logout();
  base::async::Task<void> impersonate(std::string organizationLabel, std::string source, std::string username);

  // ---- user_store_inactivity.cpp ----
  // At start-up: 600 s, monitoring enabled, and the monitoring started when a user is logged in.
  void configureInactivity();
  void setInactivityTimeout(base::async::Millis timeout);
  void setInactivityMonitoringEnabled();
  // The who-am-I probe when a user is logged in. Never fails.
  base::async::Task<void> extendJwtLifetime();

  // ---- user_store_biometrics.cpp ----
  // True unless a logout asked to skip one automatic biometric login (then false once).
  bool consumeAutomaticBiometricsAllowance();
  base::async::Task<void> attemptBiometricLogin();
  // The user the servers know for these credentials (any organization), or null. Never fails.
  base::async::Task<std::shared_ptr<User>> checkCredentials(std::string username, std::string password);
  base::async::Task<void> refreshStoredCredentialsCache();
  // Sets the flag and writes it to the secure storage without waiting.
  void acceptDisclaimer();

  // ---- user_store_who_am_i.cpp ----
  // Replaces one server's JWT lifetime (an action).
  void setJwtLifetime(JwtServer server, JwtLifetime lifetime);
  // Changes part of one server's JWT lifetime (an action).
  void updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change);
  // Runs `logout` as a separate task on the store's scheduler, not awaited.
  void scheduleLogout();

  // ---- user_store_password.cpp ----
  void showForgotPassword();
  void handleResetSuccess(std::string email);
  void showLoginForm();
  void setSendingResetPasswordEmail(bool value);
  void setPasswordChanging(bool value);
  base::async::Task<void> resetPasswordRequest(std::string email);
  base::async::Task<bool> changePassword(std::string oldPassword, std::string newPassword);

 private:
  // Tests write the fields only the flows write through it (tests/.../session/session_fakes.h).
  friend struct UserStoreTestPeer;

  // ---- shared helpers of the flows (user_store.cpp) ----
  TokenStore& tokenStore() const { return *tokenStore_; }
  base::async::Scheduler& scheduler() const { return *scheduler_; }
  bool linuxKiosk() const;
  SourceKeys serverKeys() const;
  // The role code of a ROLES key; the user's role equals it.
  static bool hasRole(const std::shared_ptr<User>& user, std::string_view roleKey);
  // Sets `syncCurrentStep` and `syncProgress` together (an action).
  void setSyncStep(std::string step, double progress);
  // Replaces `syncApiStatuses` by a new list (an action).
  void setSyncApiStatuses(std::vector<base::json::Json> statuses);
  // For a copy of the keys of the token store's `users`: clearUser, then clearUserJWT.
  void clearUserTokens();
  // The same for `kioskUsers`: clearKioskUser, then clearKioskJWT.
  void clearKioskTokens();
  // Empties the fleet (when `fleet`), alert, alert filter and notification channel stores, in that order;
  // a store that is not available is skipped. Failures are passed on.
  void clearSessionStores(bool fleet = true);

  // The collaborators as given in Services (resolved on first use), else null.
  std::shared_ptr<LoginHistoryStore> loginHistory() const;
  std::shared_ptr<KarvoDataSyncerStoreInterface> syncers() const;
  std::shared_ptr<FleetStoreSessionInterface> fleetStore() const;
  std::shared_ptr<AlertStoreSessionInterface> alertStore() const;
  std::shared_ptr<AlertFilterStoreSessionInterface> alertFilterStore() const;
  std::shared_ptr<NotificationChannelStoreSessionInterface> notificationChannelStore() const;
  std::shared_ptr<StatisticsStoreSessionInterface> statisticsStore() const;
  std::shared_ptr<StoreResetInterface> storeReset() const;
  std::shared_ptr<FleetCacheManagerInterface> fleetCache() const;
  std::shared_ptr<UserActivityManagerInterface> activityManager() const;
  std::shared_ptr<PermissionServiceInterface> permissions() const;
  std::shared_ptr<ErrorDisplayServiceInterface> errorDisplay() const;
  std::shared_ptr<NetworkMetricsServiceInterface> networkMetrics() const;
  std::shared_ptr<PopupStore> popupStore() const;
  std::shared_ptr<KioskAuthServiceInterface> kioskAuth() const;
  std::shared_ptr<KioskLoginDialogStoreInterface> kioskLoginDialog() const;
  std::shared_ptr<PanelControllerInterface> panel() const;
  std::shared_ptr<OneSignalServiceInterface> oneSignal() const;
  std::shared_ptr<SessionRouterInterface> router() const;
  std::shared_ptr<LanguageStoreInterface> languageStore() const;
  std::shared_ptr<ImpersonateUserUseCase> impersonateUserUseCase() const;

  // ---- user_store_logout.cpp ----
  // The kiosk path keeps the machine's kiosk session: this machine is kioskable, a kiosk account is held and
  // the person leaving (`leaving`, the first user record) is of its organization or of the maker's.
  bool takesKioskLogoutPath(const std::shared_ptr<User>& leaving) const;
  // The two paths of logout; failures outside their own guarded steps are passed on.
  base::async::Task<void> logoutKioskPath(std::optional<std::string> leavingUsername);
  base::async::Task<void> logoutNormalPath(std::optional<std::string> leavingUsername);
  // Deletes the fleet cache entries of the user who logs out (nothing without a user name).
  base::async::Task<void> clearFleetCacheOf(std::optional<std::string> username);
  // One logout; `logout` runs it or joins the one running.
  base::async::Task<void> runLogout();
  // The syncer restart and initial load of an impersonation.
  base::async::Task<void> impersonationSync(std::shared_ptr<FleetStoreSessionInterface> fleet);

  // Marks a login, kiosk login or impersonation as running for as long as it lives (in the flow's frame).
  struct SessionFlowGuard {
    explicit SessionFlowGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~SessionFlowGuard() { flag_ = false; }
    SessionFlowGuard(const SessionFlowGuard&) = delete;
    SessionFlowGuard& operator=(const SessionFlowGuard&) = delete;
    bool& flag_;
  };

  // ---- user_store_inactivity.cpp ----
  // Stops the activity manager and starts it with `timeout`, the inactivity handler and the token-lifetime
  // handler; logs "<logPrefix><h:mm:ss.micros>" ("Started inactivity monitoring with timeout: " at the end of
  // a login).
  void startInactivityMonitoring(base::async::Millis timeout, std::string_view logPrefix);
  void onInactivity();
  void onTokenLifetimeExtension();
  // 600 s as "0:10:00.000000".
  static std::string formatDuration(base::async::Millis d);

  // ---- the nine collaborators, in construction order ----
  std::shared_ptr<IsLoggedInUseCase> isLoggedInUseCase_;
  std::shared_ptr<SaveLoginStatusUseCase> saveLoginStatusUseCase_;
  std::shared_ptr<LoginUseCase> loginUseCase_;
  std::shared_ptr<LoginKioskCase> loginKioskCase_;
  std::shared_ptr<ErrorStore> errorStore_;
  std::shared_ptr<ResetPasswordRequestUseCase> resetPasswordRequestUseCase_;
  std::shared_ptr<ChangePasswordUseCase> changePasswordUseCase_;
  std::shared_ptr<WhoAmIUseCase> whoAmIUseCase_;
  std::shared_ptr<CheckCredentialsUseCase> checkCredentialsUseCase_;

  // ---- plain fields ----
  bool isLoggingOut_ = false;
  // A login, kiosk login or impersonation runs: another one completes at once without effect.
  bool sessionFlowRunning_ = false;
  // The running logout, which a second one joins.
  std::optional<base::async::Completer<void>> logoutRun_;

  // ---- observable fields, in declaration (and text dump) order ----
  base::rx::Observable<bool> ulvi_disclaimer_accepted_{false, "_UserStore.ulvi_disclaimer_accepted"};
  base::rx::Observable<bool> areAllPermissionsAccepted_{false, "_UserStore.areAllPermissionsAccepted"};
  base::rx::Observable<std::optional<std::string>> custom_title_{std::nullopt, "_UserStore.custom_title"};
  base::rx::Observable<std::optional<std::string>> email_{std::nullopt, "_UserStore.email"};
  base::rx::Observable<std::optional<std::string>> userOrgLabel_{std::nullopt, "_UserStore.userOrgLabel"};
  base::rx::Observable<bool> success_{false, "_UserStore.success"};
  base::rx::Observable<bool> oneSignalEnabled_{false, "_UserStore.oneSignalEnabled"};
  base::rx::Observable<LoginFuture> loginFuture_;
  base::rx::Observable<bool> isKioskable_{false, "_UserStore.isKioskable"};
  base::rx::Observable<bool> isKioskDevice_{false, "_UserStore.isKioskDevice"};
  base::rx::Observable<bool> isPatternEnabled_{false, "_UserStore.isPatternEnabled"};
  base::rx::Observable<bool> isPatternSetup_{false, "_UserStore.isPatternSetup"};
  base::rx::Observable<base::async::Millis> inactivityTimeout_{kDefaultInactivityTimeout,
                                                               "_UserStore.inactivityTimeout"};
  base::rx::Observable<bool> isInactivityMonitoringEnabled_{false, "_UserStore.isInactivityMonitoringEnabled"};
  base::rx::Observable<bool> canAuthenticateWithBiometrics_{false, "_UserStore.canAuthenticateWithBiometrics"};
  base::rx::Observable<bool> isBiometricsAvailable_{false, "_UserStore.isBiometricsAvailable"};
  base::rx::Observable<bool> isBiometricsEnabled_{false, "_UserStore.isBiometricsEnabled"};
  base::rx::Observable<bool> showBiometricPrompt_{false, "_UserStore.showBiometricPrompt"};
  base::rx::Observable<bool> showingForgotPassword_{false, "_UserStore.showingForgotPassword"};
  base::rx::Observable<bool> showingResetSuccess_{false, "_UserStore.showingResetSuccess"};
  base::rx::Observable<bool> showingConfirmNewPassword_{false, "_UserStore.showingConfirmNewPassword"};
  base::rx::Observable<bool> showingPasswordChanged_{false, "_UserStore.showingPasswordChanged"};
  base::rx::Observable<bool> isSendingResetPasswordEmail_{false, "_UserStore.isSendingResetPasswordEmail"};
  base::rx::Observable<bool> isPasswordConfirming_{false, "_UserStore.isPasswordConfirming"};
  base::rx::Observable<bool> isPasswordChanging_{false, "_UserStore.isPasswordChanging"};
  base::rx::Observable<std::vector<std::string>> passwordChangeFailedServers_{std::vector<std::string>{},
                                                                              "_UserStore.passwordChangeFailedServers"};
  base::rx::Observable<std::optional<std::string>> resetEmail_{std::nullopt, "_UserStore.resetEmail"};
  base::rx::Observable<std::optional<std::string>> resetPasswordToken_{std::nullopt, "_UserStore.resetPasswordToken"};
  base::rx::Observable<std::optional<bool>> cachedHasStoredCredentials_{std::nullopt,
                                                                        "_UserStore._cachedHasStoredCredentials"};
  base::rx::Observable<std::optional<Clock::time_point>> lastCredentialsCheck_{std::nullopt,
                                                                               "_UserStore._lastCredentialsCheck"};
  base::rx::Observable<bool> isKioskLogging_{false, "_UserStore.isKioskLogging"};
  base::rx::Observable<bool> isPatternLoginKiosk_{false, "_UserStore.isPatternLoginKiosk"};
  base::rx::Observable<bool> isSyncingAfterLogin_{false, "_UserStore.isSyncingAfterLogin"};
  base::rx::Observable<std::string> syncCurrentStep_{std::string(), "_UserStore.syncCurrentStep"};
  base::rx::Observable<double> syncProgress_{0.0, "_UserStore.syncProgress"};
  base::rx::Observable<std::shared_ptr<const std::vector<base::json::Json>>> syncApiStatuses_;
  base::rx::Observable<JwtLifetime> jwtLogistic_{JwtLifetime{}, "_UserStore.jwtLogistic"};
  base::rx::Observable<JwtLifetime> jwtBroker_{JwtLifetime{}, "_UserStore.jwtBroker"};
  base::rx::Observable<JwtLifetime> jwtOpenAPI_{JwtLifetime{}, "_UserStore.jwtOpenAPI"};
  base::rx::Observable<bool> suppressAutomaticBiometrics_{false, "_UserStore.suppressAutomaticBiometrics"};

  // ---- user_store_who_am_i.cpp ----
  // The logout that scheduleLogout posted; cancelled when the store goes first.
  base::async::TimerHandle scheduledLogout_;

  // ---- start-up (user_store_biometrics.cpp) ----
  base::async::Task<void> initializeFromStorage();
  base::async::Task<void> autologin();
  base::async::Task<void> initializeBiometrics();
  base::async::Task<void> checkPermissionsStatus();
  // The stored-credentials check behind refreshStoredCredentialsCache.
  base::async::Task<bool> checkStoredCredentials();

  // Logs, once, each optional collaborator that is neither given nor registered when the store starts.
  void logMissingCollaborators() const;
  const base::rx::Observable<JwtLifetime>& jwtCell(JwtServer server) const;
  base::rx::Observable<JwtLifetime>& jwtCell(JwtServer server);

  Services services_;
  std::shared_ptr<TokenStore> tokenStore_;
  std::shared_ptr<KeyValueSecretStore> secureStorage_;
  base::async::Scheduler* scheduler_;
  std::unique_ptr<BiometricService> biometricService_;

  base::rx::Computed<bool> isLoggedIn_;
  base::rx::Computed<bool> isKioskLoggedIn_;
  base::rx::Computed<std::shared_ptr<User>> userForCurrentOrganization_;
  base::rx::Computed<bool> isLoading_;
  base::rx::Computed<bool> isKarvoAdmin_;
  base::rx::Computed<bool> isNurse_;
  base::rx::Computed<bool> isAdmin_;
  base::rx::Computed<bool> isMedAdmin_;
  base::rx::Computed<bool> isMedical_;
  base::rx::Computed<bool> shouldShowPermissionDisclaimer_;

  std::map<ListenerId, std::function<void()>> listeners_;
  ListenerId nextListenerId_ = 1;
  base::rx::Disposer successReaction_;
};

}  // namespace ulvi
