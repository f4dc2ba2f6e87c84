#pragma once

// UserStore: the one session store of the process. Who is logged in is derived from the token store's maps
// (`users`: the person, `kioskUsers`: the machine's kiosk account); the store keeps the session's own state
// (last login, success pulse, synchronisation progress, inactivity, biometric, disclaimer and password-screen
// flags, JWT lifetimes) and runs the session flows. It is a reactive store (observable fields, computed
// values, actions) and a change notifier: plain listeners registered with addListener are called by
// notifyListeners. Loop thread only.
//
// The store is a façade over private parts, one per responsibility, each holding its own cells and only the
// collaborators it uses (the public names below forward to them):
//   user_store_session.h       SessionState: who is logged in (derived), last login, `success` pulse,
//                              synchronisation progress, kiosk flags, listeners, token and store clearing
//   user_store_lifetime.h      SessionLifetime: inactivity logout, JWT lifetime extension, one JwtLifetime per
//                              server, the logout the who-am-I probe schedules
//   user_store_credentials.h   SessionCredentials: biometric state and login, stored-credentials cache,
//                              credentials check, disclaimer and permissions
//   user_store_login.h         LoginFlows: login, loginAsKiosk, switchToKiosk, impersonate (one at a time)
//   user_store_logout.h        LogoutFlow: logout on the kiosk or the normal path
//   user_store_password.h      PasswordFlows: forgotten-password views, reset request, password change
// user_store.cpp builds the parts, hands each its collaborators and holds the text dump.
//
// State: the store keeps no token. isLoggedIn/isKioskLoggedIn, user, kioskUser, userForCurrentOrganization and
// the role values derive from TokenStore's users/kioskUsers. State is private to the parts; tests reach in
// through UserStoreTestPeer.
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
// that holds a kiosk account: every user token goes, the kiosk's stay, the syncers restart on the kiosk's JWTs,
// "/kiosk") or the normal path (syncers and metrics stopped before the tokens go, every user token and, except on a
// Linux kiosk, every kiosk token, "/login"; a Linux kiosk keeps its kiosk tokens and, while its kiosk account is
// held, ends as the kiosk path does: registry initialize, "/kiosk"). Every user token: also one without a user
// record (loaded at start, a kiosk account's from the login form), so none goes with the next person's requests. The
// leaving user's fleet cache is deleted by the name read before the tokens go. A desktop logout closes the screen
// shown before the tokens go (none reacts to the session's end); the stores, then the organization's user list, are
// emptied a loop turn each, and the JSON reader's kept parser and glibc's free blocks are handed back after them.
// Who-am-I never writes back a user logged out while its request was out. Biometrics are never offered on Linux
// (UnavailableLocalAuthentication).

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
class UserListStoreSessionInterface;
class CustomizationStatusesSessionInterface;
class WhoAmIUseCase;

// The store's private parts (user_store_*.h next to this header).
namespace user_store_parts {
class LoginFlows;
class LogoutFlow;
class PasswordFlows;
class SessionCredentials;
class SessionLifetime;
class SessionState;
}  // namespace user_store_parts
struct UserStoreTestPeer;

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
  Collaborator<UserListStoreSessionInterface> userList;
  Collaborator<CustomizationStatusesSessionInterface> customizationStatuses;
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

  // ---- login ----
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
  bool ulvi_disclaimer_accepted() const;
  bool areAllPermissionsAccepted() const;
  const std::optional<std::string>& custom_title() const;
  const std::optional<std::string>& email() const;
  const std::optional<std::string>& userOrgLabel() const;
  bool success() const;
  bool oneSignalEnabled() const;
  const LoginFuture& loginFuture() const;
  bool isKioskable() const;
  bool isKioskDevice() const;
  bool isPatternEnabled() const;
  bool isPatternSetup() const;
  base::async::Millis inactivityTimeout() const;
  bool isInactivityMonitoringEnabled() const;
  bool canAuthenticateWithBiometrics() const;
  bool isBiometricsAvailable() const;
  bool isBiometricsEnabled() const;
  bool showBiometricPrompt() const;
  bool showingForgotPassword() const;
  bool showingResetSuccess() const;
  bool showingConfirmNewPassword() const;
  bool showingPasswordChanged() const;
  bool isSendingResetPasswordEmail() const;
  bool isPasswordConfirming() const;
  bool isPasswordChanging() const;
  // The servers the last password change could not change it on (it succeeded on the others).
  const std::vector<std::string>& passwordChangeFailedServers() const;
  const std::optional<std::string>& resetEmail() const;
  const std::optional<std::string>& resetPasswordToken() const;
  bool isKioskLogging() const;
  bool isPatternLoginKiosk() const;
  bool isSyncingAfterLogin() const;
  const std::string& syncCurrentStep() const;
  double syncProgress() const;
  // Per-server status maps of the maker administrators' organization fetch.
  const std::vector<base::json::Json>& syncApiStatuses() const;
  // One server's JWT lifetime (a tracked read of that server's cell).
  const JwtLifetime& jwtLifetime(JwtServer server) const;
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
  bool suppressAutomaticBiometrics() const;
  // Plain field: true from the start to the end of a logout.
  bool isLoggingOut() const;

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

  // ---- session ----
  // Action: `email` absent, `success` false, `loginFuture` the empty response.
  void reset();
  // One "name: value" entry per field and derived value, joined by ",\n", ending in "\n    ".
  std::string toString() const;

  // ---- login ----
  base::async::Task<void> login(std::string username, std::string password, std::string organizationLabel,
                                bool clearStores = true);
  base::async::Task<void> loginAsKiosk(std::string name, std::string password, std::string organizationLabel);
  base::async::Task<bool> switchToKiosk();

  // ---- logout and impersonation ----
  base::async::Task<void> logout();
  base::async::Task<void> impersonate(std::string organizationLabel, std::string source, std::string username);

  // ---- inactivity and JWT lifetime ----
  // At start-up: 600 s, monitoring enabled, and the monitoring started when a user is logged in.
  void configureInactivity();
  void setInactivityTimeout(base::async::Millis timeout);
  void setInactivityMonitoringEnabled();
  // The who-am-I probe when a user is logged in. Never fails.
  base::async::Task<void> extendJwtLifetime();

  // ---- biometrics and stored credentials ----
  // True unless a logout asked to skip one automatic biometric login (then false once).
  bool consumeAutomaticBiometricsAllowance();
  base::async::Task<void> attemptBiometricLogin();
  // The user the servers know for these credentials (any organization), or null. Never fails.
  base::async::Task<std::shared_ptr<User>> checkCredentials(std::string username, std::string password);
  base::async::Task<void> refreshStoredCredentialsCache();
  // Sets the flag and writes it to the secure storage without waiting.
  void acceptDisclaimer();

  // ---- JWT lifetimes, written by WhoAmIUseCase ----
  // Replaces one server's JWT lifetime (an action).
  void setJwtLifetime(JwtServer server, JwtLifetime lifetime);
  // Changes part of one server's JWT lifetime (an action).
  void updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change);
  // Runs `logout` as a separate task on the store's scheduler, not awaited.
  void scheduleLogout();

  // ---- password ----
  void showForgotPassword();
  void handleResetSuccess(std::string email);
  void showLoginForm();
  void setSendingResetPasswordEmail(bool value);
  void setPasswordChanging(bool value);
  base::async::Task<void> resetPasswordRequest(std::string email);
  base::async::Task<bool> changePassword(std::string oldPassword, std::string newPassword);

  // Each collaborator a flow would find missing if it ran now: the composition root's check.
  std::vector<std::string> missingCollaborators() const { return missingNow_(); }

 private:
  // Tests write the fields only the flows write through it (tests/.../auth/session_fakes.h).
  friend struct UserStoreTestPeer;

  // Logs, once, each optional collaborator that is neither given nor registered when the store starts.
  static void logMissingCollaborators(const Services& services);
  // The name of each collaborator neither given nor registered, checked now (nothing is built).
  static std::vector<std::string> missingCollaborators(const Services& services);
  std::function<std::vector<std::string>()> missingNow_;

  // The parts, in construction order: each later one may use the earlier ones.
  std::unique_ptr<user_store_parts::SessionState> state_;
  std::unique_ptr<user_store_parts::SessionCredentials> credentials_;
  std::unique_ptr<user_store_parts::SessionLifetime> lifetime_;
  std::unique_ptr<user_store_parts::PasswordFlows> password_;
  std::unique_ptr<user_store_parts::LogoutFlow> logout_;
  std::unique_ptr<user_store_parts::LoginFlows> login_;
};

}  // namespace ulvi
