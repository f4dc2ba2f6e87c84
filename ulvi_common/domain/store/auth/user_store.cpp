#include "ulvi_common/domain/store/auth/user_store.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/biometric_service.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_cache_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/notification_channel_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/one_signal_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/panel_controller_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/permission_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/statistics_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/store_reset_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/unavailable_local_authentication.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

base::async::Task<std::shared_ptr<User>> noUser() { co_return nullptr; }

std::shared_ptr<TokenStore> tokenStoreOrLocated(std::shared_ptr<TokenStore> given) {
  if (given) return given;
  return di::ServiceLocator::current().get<TokenStore>();
}

// The text forms of the dump.
std::string text(bool v) { return v ? "true" : "false"; }
std::string text(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string text(const std::string& v) { return v; }
std::string text(double v) {
  // Whole numbers keep one decimal, as the dump has always shown them ("0.0", "1.0").
  std::string s = fmt::format("{}", v);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}
std::string text(const std::optional<double>& v) { return v ? text(*v) : "null"; }
std::string text(const std::optional<wire::DateTime>& v) { return v ? wire::formatDateTime(*v) : "null"; }
std::string text(const std::shared_ptr<User>& u) {
  if (!u) return "null";
  return "User(" + u->username().value_or(u->oid().value_or(std::string())) + ")";
}
std::string text(const UserStore::LoginFuture& f) {
  switch (f.status()) {
    case base::rx::FutureStatus::Pending:
      return "ObservableFuture(pending)";
    case base::rx::FutureStatus::Fulfilled:
      return "ObservableFuture(fulfilled)";
    case base::rx::FutureStatus::Rejected:
      return "ObservableFuture(rejected)";
  }
  return "ObservableFuture";
}

}  // namespace

const UserStore::LoginFuture& UserStore::emptyLoginResponse() {
  static const LoginFuture empty(noUser(), "_UserStore.emptyLoginResponse");
  return empty;
}

UserStore::UserStore(std::shared_ptr<IsLoggedInUseCase> isLoggedInUseCase,
                     std::shared_ptr<SaveLoginStatusUseCase> saveLoginStatusUseCase,
                     std::shared_ptr<LoginUseCase> loginUseCase, std::shared_ptr<LoginKioskCase> loginKioskCase,
                     std::shared_ptr<ErrorStore> errorStore,
                     std::shared_ptr<ResetPasswordRequestUseCase> resetPasswordRequestUseCase,
                     std::shared_ptr<ChangePasswordUseCase> changePasswordUseCase,
                     std::shared_ptr<WhoAmIUseCase> whoAmIUseCase,
                     std::shared_ptr<CheckCredentialsUseCase> checkCredentialsUseCase, Services services)
    : isLoggedInUseCase_(std::move(isLoggedInUseCase)),
      saveLoginStatusUseCase_(std::move(saveLoginStatusUseCase)),
      loginUseCase_(std::move(loginUseCase)),
      loginKioskCase_(std::move(loginKioskCase)),
      errorStore_(std::move(errorStore)),
      resetPasswordRequestUseCase_(std::move(resetPasswordRequestUseCase)),
      changePasswordUseCase_(std::move(changePasswordUseCase)),
      whoAmIUseCase_(std::move(whoAmIUseCase)),
      checkCredentialsUseCase_(std::move(checkCredentialsUseCase)),
      loginFuture_(emptyLoginResponse(), "_UserStore.loginFuture"),
      services_(std::move(services)),
      tokenStore_(tokenStoreOrLocated(services_.tokenStore)),
      secureStorage_(services_.secureStorage ? services_.secureStorage
                                             : std::shared_ptr<KeyValueSecretStore>(KarvoSecureStorage::shared())),
      scheduler_(services_.scheduler ? services_.scheduler : &base::async::Scheduler::current()),
      isLoggedIn_([this] { return !tokenStore_->users().empty(); }, "_UserStore.isLoggedIn"),
      isKioskLoggedIn_([this] { return !tokenStore_->kioskUsers().empty(); }, "_UserStore.isKioskLoggedIn"),
      userForCurrentOrganization_(
          [this]() -> std::shared_ptr<User> {
            try {
              auto fleet = fleetStore();
              auto organization = fleet ? fleet->currentOrganization() : nullptr;
              if (!organization) {
                Logger::instance().user("[UserStore] No current organization, using first user");
                return user();
              }
              auto url = organization->apiInstanceUrl();
              if (!url) {
                Logger::instance().user("[UserStore] No apiInstanceUrl for org " + organization->organizationLabel() +
                                        ", using first user");
                return user();
              }
              auto found = tokenStore_->getUser(*url);
              if (!found) {
                // No fallback to another server's user: that user may hold other rights.
                Logger::instance().userError("[UserStore] No user found for API " + *url + " of org " +
                                             organization->organizationLabel());
              }
              return found;
            } catch (const std::exception& e) {
              Logger::instance().userError("[UserStore] Error getting userForCurrentOrganization", e);
              return user();
            }
          },
          "_UserStore.userForCurrentOrganization"),
      isLoading_([this] { return loginFuture_.get().pending(); }, "_UserStore.isLoading"),
      isKarvoAdmin_(
          [this] {
            for (const auto& entry : tokenStore_->users())
              if (hasRole(entry.second, "adminKarvo")) return true;
            return false;
          },
          "_UserStore.isKarvoAdmin"),
      isNurse_([this] { return hasRole(userForCurrentOrganization_.get(), "nurse"); }, "_UserStore.isNurse"),
      isAdmin_([this] { return hasRole(userForCurrentOrganization_.get(), "admin"); }, "_UserStore.isAdmin"),
      isMedAdmin_([this] { return hasRole(userForCurrentOrganization_.get(), "medAdmin"); }, "_UserStore.isMedAdmin"),
      isMedical_([this] { return hasRole(userForCurrentOrganization_.get(), "doctor"); }, "_UserStore.isMedical"),
      shouldShowPermissionDisclaimer_(
          [this] { return !(ulvi_disclaimer_accepted_.get() && areAllPermissionsAccepted_.get()); },
          "_UserStore.shouldShowPermissionDisclaimer") {
  auto localAuthentication = services_.localAuthentication ? services_.localAuthentication
                                                           : std::make_shared<UnavailableLocalAuthentication>();
  biometricService_ = std::make_unique<BiometricService>(std::move(localAuthentication), secureStorage_);
  syncApiStatuses_.setName("_UserStore.syncApiStatuses");
  syncApiStatuses_.set(std::make_shared<const std::vector<base::json::Json>>());

  // A successful login shows in `success` for one pulse; changes within the pulse fold into one reset. Every
  // change counts (neverEqual): comparing with the value of the previous run would miss a success set again
  // right after the previous pulse ended, which then stayed true.
  base::rx::ReactionOptions<bool> pulse;
  pulse.delay = kSuccessPulse;
  pulse.equals = base::rx::neverEqual;
  pulse.scheduler = scheduler_;
  pulse.name = "_UserStore.successPulse";
  successReaction_ =
      base::rx::reaction([this] { return success_.get(); }, [this] { success_.set(false); }, std::move(pulse));

  logMissingCollaborators();
  initializeFromStorage().detach();
  autologin().detach();
}

UserStore::~UserStore() = default;

// ---- session values ----

bool UserStore::isLoggedIn() const { return isLoggedIn_.get(); }
bool UserStore::isKioskLoggedIn() const { return isKioskLoggedIn_.get(); }
const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& UserStore::loggedInUsers() const {
  return tokenStore_->users();
}

std::shared_ptr<User> UserStore::user() const {
  for (const auto& entry : tokenStore_->users()) return entry.second;
  return nullptr;
}

std::shared_ptr<User> UserStore::kioskUser() const {
  for (const auto& entry : tokenStore_->kioskUsers()) return entry.second;
  return nullptr;
}

std::shared_ptr<User> UserStore::userForCurrentOrganization() const { return userForCurrentOrganization_.get(); }
bool UserStore::isLoading() const { return isLoading_.get(); }
bool UserStore::isKarvoAdmin() const { return isKarvoAdmin_.get(); }
bool UserStore::isNurse() const { return isNurse_.get(); }
bool UserStore::isAdmin() const { return isAdmin_.get(); }
bool UserStore::isMedAdmin() const { return isMedAdmin_.get(); }
bool UserStore::isMedical() const { return isMedical_.get(); }
bool UserStore::shouldShowPermissionDisclaimer() const { return shouldShowPermissionDisclaimer_.get(); }

const std::vector<base::json::Json>& UserStore::syncApiStatuses() const { return *syncApiStatuses_.get(); }

bool UserStore::hasRole(const std::shared_ptr<User>& user, std::string_view roleKey) {
  if (!user || !user->role()) return false;
  auto code = ROLES.find(roleKey);
  return code && *user->role() == *code;
}

// ---- written from outside ----

void UserStore::setIsKioskable(bool value) {
  base::rx::action("_UserStore.setIsKioskable", [&] { isKioskable_.set(value); });
}

void UserStore::setIsKioskDevice(bool value) {
  base::rx::action("_UserStore.setIsKioskDevice", [&] { isKioskDevice_.set(value); });
}

// ---- change notifier ----

UserStore::ListenerId UserStore::addListener(std::function<void()> listener) {
  const ListenerId id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void UserStore::removeListener(ListenerId id) { listeners_.erase(id); }

void UserStore::notifyListeners() {
  // A copy: a listener may remove itself or add another.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) {
    try {
      if (listener) listener();
    } catch (const std::exception& e) {
      Logger::instance().userError("[UserStore] Listener failed", e);
    }
  }
}

// ---- reset and text dump ----

void UserStore::reset() {
  base::rx::action("_UserStore.reset", [&] {
    email_.set(std::nullopt);
    success_.set(false);
    loginFuture_.set(emptyLoginResponse());
  });
}

std::string UserStore::toString() const {
  return base::rx::untracked([&] {
    std::vector<std::pair<std::string, std::string>> entries{
        {"ulvi_disclaimer_accepted", text(ulvi_disclaimer_accepted_.peek())},
        {"areAllPermissionsAccepted", text(areAllPermissionsAccepted_.peek())},
        {"custom_title", text(custom_title_.peek())},
        {"email", text(email_.peek())},
        {"userOrgLabel", text(userOrgLabel_.peek())},
        {"success", text(success_.peek())},
        {"oneSignalEnabled", text(oneSignalEnabled_.peek())},
        {"loginFuture", text(loginFuture_.peek())},
        {"isKioskable", text(isKioskable_.peek())},
        {"isKioskDevice", text(isKioskDevice_.peek())},
        {"isPatternEnabled", text(isPatternEnabled_.peek())},
        {"isPatternSetup", text(isPatternSetup_.peek())},
        {"inactivityTimeout", formatDuration(inactivityTimeout_.peek())},
        {"isInactivityMonitoringEnabled", text(isInactivityMonitoringEnabled_.peek())},
        {"canAuthenticateWithBiometrics", text(canAuthenticateWithBiometrics_.peek())},
        {"isBiometricsAvailable", text(isBiometricsAvailable_.peek())},
        {"isBiometricsEnabled", text(isBiometricsEnabled_.peek())},
        {"showBiometricPrompt", text(showBiometricPrompt_.peek())},
        {"showingForgotPassword", text(showingForgotPassword_.peek())},
        {"showingResetSuccess", text(showingResetSuccess_.peek())},
        {"showingConfirmNewPassword", text(showingConfirmNewPassword_.peek())},
        {"showingPasswordChanged", text(showingPasswordChanged_.peek())},
        {"isSendingResetPasswordEmail", text(isSendingResetPasswordEmail_.peek())},
        {"isPasswordConfirming", text(isPasswordConfirming_.peek())},
        {"isPasswordChanging", text(isPasswordChanging_.peek())},
        {"resetEmail", text(resetEmail_.peek())},
        {"resetPasswordToken", text(resetPasswordToken_.peek())},
        {"isKioskLogging", text(isKioskLogging_.peek())},
        {"isPatternLoginKiosk", text(isPatternLoginKiosk_.peek())},
        {"isSyncingAfterLogin", text(isSyncingAfterLogin_.peek())},
        {"syncCurrentStep", text(syncCurrentStep_.peek())},
        {"syncProgress", text(syncProgress_.peek())},
        {"syncApiStatuses", base::json::Json(*syncApiStatuses_.peek()).dump()},
    };
    for (auto [server, name] : {std::pair{JwtServer::logistic, "Logistic"}, std::pair{JwtServer::broker, "Broker"},
                                std::pair{JwtServer::openAPI, "OpenAPI"}}) {
      const auto& lifetime = jwtCell(server).peek();
      entries.emplace_back(fmt::format("jwt{}LastAction", name), text(lifetime.lastAction));
      entries.emplace_back(fmt::format("jwt{}Expiration", name), text(lifetime.expiration));
      entries.emplace_back(fmt::format("jwt{}SecondsUntilExpiration", name), text(lifetime.secondsUntilExpiration));
    }
    entries.insert(entries.end(), {
                                      {"suppressAutomaticBiometrics", text(suppressAutomaticBiometrics_.peek())},
                                      {"hasStoredCredentialsCached", text(hasStoredCredentialsCached())},
                                      {"shouldShowPermissionDisclaimer", text(shouldShowPermissionDisclaimer())},
                                      {"isKioskLoggedIn", text(isKioskLoggedIn())},
                                      {"isLoggedIn", text(isLoggedIn())},
                                      {"userForCurrentOrganization", text(userForCurrentOrganization())},
                                      {"isLoading", text(isLoading())},
                                      {"isKarvoAdmin", text(isKarvoAdmin())},
                                      {"isNurse", text(isNurse())},
                                      {"isAdmin", text(isAdmin())},
                                      {"isMedAdmin", text(isMedAdmin())},
                                      {"isMedical", text(isMedical())},
                                  });
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) out += ",\n";
      out += entries[i].first;
      out += ": ";
      out += entries[i].second;
    }
    out += "\n    ";
    return out;
  });
}

// ---- helpers of the flows ----

bool UserStore::linuxKiosk() const {
  return services_.isLinuxKiosk ? services_.isLinuxKiosk() : KarvoApp::isLinuxKiosk();
}

SourceKeys UserStore::serverKeys() const {
  return services_.serverKeys ? services_.serverKeys() : SourceKeys::current();
}

void UserStore::setSyncStep(std::string step, double progress) {
  base::rx::action("_UserStore.setSyncStep", [&] {
    syncCurrentStep_.set(std::move(step));
    syncProgress_.set(progress);
  });
}

void UserStore::setSyncApiStatuses(std::vector<base::json::Json> statuses) {
  base::rx::action("_UserStore.setSyncApiStatuses", [&] {
    syncApiStatuses_.set(std::make_shared<const std::vector<base::json::Json>>(std::move(statuses)));
  });
}

void UserStore::clearUserTokens() {
  for (const auto& url : base::rx::untracked([&] { return tokenStore_->users().keys(); })) {
    tokenStore_->clearUser(url);
    tokenStore_->clearUserJWT(url);
  }
}

void UserStore::clearKioskTokens() {
  for (const auto& url : base::rx::untracked([&] { return tokenStore_->kioskUsers().keys(); })) {
    tokenStore_->clearKioskUser(url);
    tokenStore_->clearKioskJWT(url);
  }
}

void UserStore::clearSessionStores(bool fleet) {
  if (fleet)
    if (auto s = fleetStore()) s->clearStore();
  if (auto s = alertStore()) s->clearAlerts();
  if (auto s = alertFilterStore()) s->clearFilters();
  if (auto s = notificationChannelStore()) s->clearNotifications();
}

void UserStore::logMissingCollaborators() const {
  // Checked without creating anything: a lazy registration built now could need this store.
  std::string missing;
  auto check = [&](const auto& given, std::string_view name) {
    if (given.available()) return;
    missing += missing.empty() ? "" : ", ";
    missing += name;
  };
  check(services_.loginHistory, "LoginHistoryStore");
  check(services_.syncers, "KarvoDataSyncerStoreInterface");
  check(services_.fleetStore, "FleetStoreSessionInterface");
  check(services_.alertStore, "AlertStoreSessionInterface");
  check(services_.alertFilterStore, "AlertFilterStoreSessionInterface");
  check(services_.notificationChannelStore, "NotificationChannelStoreSessionInterface");
  check(services_.statisticsStore, "StatisticsStoreSessionInterface");
  check(services_.storeReset, "StoreResetInterface");
  check(services_.fleetCache, "FleetCacheManagerInterface");
  check(services_.activityManager, "UserActivityManagerInterface");
  check(services_.permissions, "PermissionServiceInterface");
  check(services_.errorDisplay, "ErrorDisplayServiceInterface");
  check(services_.networkMetrics, "NetworkMetricsServiceInterface");
  check(services_.popupStore, "PopupStore");
  check(services_.kioskAuth, "KioskAuthServiceInterface");
  check(services_.kioskLoginDialog, "KioskLoginDialogStoreInterface");
  check(services_.panel, "PanelControllerInterface");
  check(services_.oneSignal, "OneSignalServiceInterface");
  check(services_.router, "SessionRouterInterface");
  check(services_.languageStore, "LanguageStoreInterface");
  check(services_.impersonateUserUseCase, "ImpersonateUserUseCase");
  if (!missing.empty())
    Logger::instance().user("[UserStore] Not available at start-up, looked up again when a flow needs them: " +
                            missing);
}

std::shared_ptr<LoginHistoryStore> UserStore::loginHistory() const { return services_.loginHistory.get(); }
std::shared_ptr<KarvoDataSyncerStoreInterface> UserStore::syncers() const { return services_.syncers.get(); }
std::shared_ptr<FleetStoreSessionInterface> UserStore::fleetStore() const { return services_.fleetStore.get(); }
std::shared_ptr<AlertStoreSessionInterface> UserStore::alertStore() const { return services_.alertStore.get(); }
std::shared_ptr<AlertFilterStoreSessionInterface> UserStore::alertFilterStore() const {
  return services_.alertFilterStore.get();
}
std::shared_ptr<NotificationChannelStoreSessionInterface> UserStore::notificationChannelStore() const {
  return services_.notificationChannelStore.get();
}
std::shared_ptr<StatisticsStoreSessionInterface> UserStore::statisticsStore() const {
  return services_.statisticsStore.get();
}
std::shared_ptr<StoreResetInterface> UserStore::storeReset() const { return services_.storeReset.get(); }
std::shared_ptr<FleetCacheManagerInterface> UserStore::fleetCache() const { return services_.fleetCache.get(); }
std::shared_ptr<UserActivityManagerInterface> UserStore::activityManager() const {
  return services_.activityManager.get();
}
std::shared_ptr<PermissionServiceInterface> UserStore::permissions() const { return services_.permissions.get(); }
std::shared_ptr<ErrorDisplayServiceInterface> UserStore::errorDisplay() const { return services_.errorDisplay.get(); }
std::shared_ptr<NetworkMetricsServiceInterface> UserStore::networkMetrics() const {
  return services_.networkMetrics.get();
}
std::shared_ptr<PopupStore> UserStore::popupStore() const { return services_.popupStore.get(); }
std::shared_ptr<KioskAuthServiceInterface> UserStore::kioskAuth() const { return services_.kioskAuth.get(); }
std::shared_ptr<KioskLoginDialogStoreInterface> UserStore::kioskLoginDialog() const {
  return services_.kioskLoginDialog.get();
}
std::shared_ptr<PanelControllerInterface> UserStore::panel() const { return services_.panel.get(); }
std::shared_ptr<OneSignalServiceInterface> UserStore::oneSignal() const { return services_.oneSignal.get(); }
std::shared_ptr<SessionRouterInterface> UserStore::router() const { return services_.router.get(); }
std::shared_ptr<LanguageStoreInterface> UserStore::languageStore() const { return services_.languageStore.get(); }
std::shared_ptr<ImpersonateUserUseCase> UserStore::impersonateUserUseCase() const {
  return services_.impersonateUserUseCase.get();
}

}  // namespace ulvi
