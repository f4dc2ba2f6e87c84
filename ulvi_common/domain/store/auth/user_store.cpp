#include "ulvi_common/domain/store/auth/user_store.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store_credentials.h"
#include "ulvi_common/domain/store/auth/user_store_lifetime.h"
#include "ulvi_common/domain/store/auth/user_store_login.h"
#include "ulvi_common/domain/store/auth/user_store_logout.h"
#include "ulvi_common/domain/store/auth/user_store_password.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using user_store_parts::LoginFlows;
using user_store_parts::LogoutFlow;
using user_store_parts::PasswordFlows;
using user_store_parts::SessionCredentials;
using user_store_parts::SessionLifetime;
using user_store_parts::SessionState;

namespace {

base::async::Task<std::shared_ptr<User>> noUser() { co_return nullptr; }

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
                     std::shared_ptr<CheckCredentialsUseCase> checkCredentialsUseCase, Services services) {
  // Nothing reads it: the login status is derived from the token store.
  (void)isLoggedInUseCase;
  logMissingCollaborators(services);
  {
    // Only the collaborator handles are kept for the check.
    auto handles = services;
    handles.tokenStore = nullptr;
    handles.secureStorage = nullptr;
    handles.localAuthentication = nullptr;
    handles.isLinuxKiosk = nullptr;
    handles.serverKeys = nullptr;
    handles.packageVersion = nullptr;
    handles.initializeEdition = nullptr;
    missingNow_ = [handles = std::move(handles)] { return missingCollaborators(handles); };
  }
  auto& s = services;
  state_ = std::make_unique<SessionState>(SessionState::Deps{
      .tokenStore = std::move(s.tokenStore),
      .scheduler = s.scheduler ? s.scheduler : &base::async::Scheduler::current(),
      .isLinuxKiosk = std::move(s.isLinuxKiosk),
      .serverKeys = std::move(s.serverKeys),
      .fleetStore = s.fleetStore,
      .alertStore = std::move(s.alertStore),
      .alertFilterStore = std::move(s.alertFilterStore),
      .notificationChannelStore = std::move(s.notificationChannelStore),
      .userList = std::move(s.userList),
      .customizationStatuses = std::move(s.customizationStatuses),
  });
  credentials_ = std::make_unique<SessionCredentials>(
      *state_, SessionCredentials::Deps{
                   .secureStorage = std::move(s.secureStorage),
                   .localAuthentication = std::move(s.localAuthentication),
                   .checkCredentialsUseCase = std::move(checkCredentialsUseCase),
                   .loginHistory = s.loginHistory,
                   .permissions = std::move(s.permissions),
                   .login =
                       [this](std::string username, std::string password, std::string organizationLabel) {
                         return login(std::move(username), std::move(password), std::move(organizationLabel));
                       },
               });
  lifetime_ = std::make_unique<SessionLifetime>(*state_, SessionLifetime::Deps{
                                                             .whoAmIUseCase = std::move(whoAmIUseCase),
                                                             .activityManager = std::move(s.activityManager),
                                                             .startLogout = [this] { logout().detach(); },
                                                         });
  password_ = std::make_unique<PasswordFlows>(PasswordFlows::Deps{
      .resetPasswordRequestUseCase = std::move(resetPasswordRequestUseCase),
      .changePasswordUseCase = std::move(changePasswordUseCase),
      .languageStore = std::move(s.languageStore),
  });
  logout_ = std::make_unique<LogoutFlow>(*state_, *credentials_, *lifetime_,
                                         LogoutFlow::Deps{
                                             .saveLoginStatusUseCase = saveLoginStatusUseCase,
                                             .errorStore = std::move(errorStore),
                                             .syncers = s.syncers,
                                             .fleetCache = std::move(s.fleetCache),
                                             .networkMetrics = s.networkMetrics,
                                             .kioskAuth = s.kioskAuth,
                                             .router = std::move(s.router),
                                         });
  login_ = std::make_unique<LoginFlows>(*state_, *credentials_, *lifetime_,
                                        LoginFlows::Deps{
                                            .saveLoginStatusUseCase = std::move(saveLoginStatusUseCase),
                                            .loginUseCase = std::move(loginUseCase),
                                            .loginKioskCase = std::move(loginKioskCase),
                                            .loginHistory = std::move(s.loginHistory),
                                            .syncers = std::move(s.syncers),
                                            .statisticsStore = std::move(s.statisticsStore),
                                            .storeReset = std::move(s.storeReset),
                                            .networkMetrics = std::move(s.networkMetrics),
                                            .popupStore = std::move(s.popupStore),
                                            .kioskAuth = std::move(s.kioskAuth),
                                            .kioskLoginDialog = std::move(s.kioskLoginDialog),
                                            .panel = std::move(s.panel),
                                            .oneSignal = std::move(s.oneSignal),
                                            .impersonateUserUseCase = std::move(s.impersonateUserUseCase),
                                            .packageVersion = std::move(s.packageVersion),
                                            .initializeEdition = std::move(s.initializeEdition),
                                        });
  credentials_->start();
}

UserStore::~UserStore() = default;

// ---- session values ----

bool UserStore::isLoggedIn() const { return state_->isLoggedIn(); }
bool UserStore::isKioskLoggedIn() const { return state_->isKioskLoggedIn(); }
const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& UserStore::loggedInUsers() const {
  return state_->loggedInUsers();
}
std::shared_ptr<User> UserStore::user() const { return state_->user(); }
std::shared_ptr<User> UserStore::kioskUser() const { return state_->kioskUser(); }
std::shared_ptr<User> UserStore::userForCurrentOrganization() const {
  return state_->userForCurrentOrganization_.get();
}
bool UserStore::isLoading() const { return state_->isLoading_.get(); }
bool UserStore::isKarvoAdmin() const { return state_->isKarvoAdmin(); }
bool UserStore::isNurse() const { return state_->isNurse_.get(); }
bool UserStore::isAdmin() const { return state_->isAdmin_.get(); }
bool UserStore::isMedAdmin() const { return state_->isMedAdmin_.get(); }
bool UserStore::isMedical() const { return state_->isMedical_.get(); }
bool UserStore::hasStoredCredentialsCached() const { return credentials_->hasStoredCredentialsCached(); }
bool UserStore::shouldShowPermissionDisclaimer() const { return credentials_->shouldShowPermissionDisclaimer_.get(); }

// ---- fields ----

bool UserStore::ulvi_disclaimer_accepted() const { return credentials_->ulvi_disclaimer_accepted_.get(); }
bool UserStore::areAllPermissionsAccepted() const { return credentials_->areAllPermissionsAccepted_.get(); }
const std::optional<std::string>& UserStore::custom_title() const { return state_->custom_title.get(); }
const std::optional<std::string>& UserStore::email() const { return state_->email.get(); }
const std::optional<std::string>& UserStore::userOrgLabel() const { return state_->userOrgLabel.get(); }
bool UserStore::success() const { return state_->success.get(); }
bool UserStore::oneSignalEnabled() const { return state_->oneSignalEnabled.get(); }
const UserStore::LoginFuture& UserStore::loginFuture() const { return state_->loginFuture.get(); }
bool UserStore::isKioskable() const { return state_->isKioskable.get(); }
bool UserStore::isKioskDevice() const { return state_->isKioskDevice.get(); }
bool UserStore::isPatternEnabled() const { return state_->isPatternEnabled.get(); }
bool UserStore::isPatternSetup() const { return state_->isPatternSetup.get(); }
base::async::Millis UserStore::inactivityTimeout() const { return lifetime_->inactivityTimeout_.get(); }
bool UserStore::isInactivityMonitoringEnabled() const { return lifetime_->isInactivityMonitoringEnabled_.get(); }
bool UserStore::canAuthenticateWithBiometrics() const { return credentials_->canAuthenticateWithBiometrics_.get(); }
bool UserStore::isBiometricsAvailable() const { return credentials_->isBiometricsAvailable_.get(); }
bool UserStore::isBiometricsEnabled() const { return credentials_->isBiometricsEnabled_.get(); }
bool UserStore::showBiometricPrompt() const { return credentials_->showBiometricPrompt_.get(); }
bool UserStore::showingForgotPassword() const { return password_->showingForgotPassword_.get(); }
bool UserStore::showingResetSuccess() const { return password_->showingResetSuccess_.get(); }
bool UserStore::showingConfirmNewPassword() const { return password_->showingConfirmNewPassword_.get(); }
bool UserStore::showingPasswordChanged() const { return password_->showingPasswordChanged_.get(); }
bool UserStore::isSendingResetPasswordEmail() const { return password_->isSendingResetPasswordEmail_.get(); }
bool UserStore::isPasswordConfirming() const { return password_->isPasswordConfirming_.get(); }
bool UserStore::isPasswordChanging() const { return password_->isPasswordChanging_.get(); }
const std::vector<std::string>& UserStore::passwordChangeFailedServers() const {
  return password_->passwordChangeFailedServers_.get();
}
const std::optional<std::string>& UserStore::resetEmail() const { return password_->resetEmail_.get(); }
const std::optional<std::string>& UserStore::resetPasswordToken() const { return password_->resetPasswordToken_.get(); }
bool UserStore::isKioskLogging() const { return state_->isKioskLogging.get(); }
bool UserStore::isPatternLoginKiosk() const { return state_->isPatternLoginKiosk.get(); }
bool UserStore::isSyncingAfterLogin() const { return state_->isSyncingAfterLogin.get(); }
const std::string& UserStore::syncCurrentStep() const { return state_->syncCurrentStep.get(); }
double UserStore::syncProgress() const { return state_->syncProgress.get(); }
const std::vector<base::json::Json>& UserStore::syncApiStatuses() const { return *state_->syncApiStatuses.get(); }
const JwtLifetime& UserStore::jwtLifetime(JwtServer server) const { return lifetime_->jwtCell(server).get(); }
bool UserStore::suppressAutomaticBiometrics() const { return credentials_->suppressAutomaticBiometrics_.get(); }
bool UserStore::isLoggingOut() const { return logout_->isLoggingOut(); }

// ---- written from outside ----

void UserStore::setIsKioskable(bool value) {
  base::rx::action("_UserStore.setIsKioskable", [&] { state_->isKioskable.set(value); });
}

void UserStore::setIsKioskDevice(bool value) {
  base::rx::action("_UserStore.setIsKioskDevice", [&] { state_->isKioskDevice.set(value); });
}

// ---- change notifier ----

UserStore::ListenerId UserStore::addListener(std::function<void()> listener) {
  return state_->addListener(std::move(listener));
}
void UserStore::removeListener(ListenerId id) { state_->removeListener(id); }
void UserStore::notifyListeners() { state_->notifyListeners(); }

// ---- the flows ----

base::async::Task<void> UserStore::login(std::string username, std::string password, std::string organizationLabel,
                                         bool clearStores) {
  return login_->login(std::move(username), std::move(password), std::move(organizationLabel), clearStores);
}
base::async::Task<void> UserStore::loginAsKiosk(std::string name, std::string password, std::string organizationLabel) {
  return login_->loginAsKiosk(std::move(name), std::move(password), std::move(organizationLabel));
}
base::async::Task<bool> UserStore::switchToKiosk() { return login_->switchToKiosk(); }
base::async::Task<void> UserStore::logout() { return logout_->logout(); }
base::async::Task<void> UserStore::impersonate(std::string organizationLabel, std::string source,
                                               std::string username) {
  return login_->impersonate(std::move(organizationLabel), std::move(source), std::move(username));
}

void UserStore::configureInactivity() { lifetime_->configureInactivity(); }
void UserStore::setInactivityTimeout(base::async::Millis timeout) { lifetime_->setInactivityTimeout(timeout); }
void UserStore::setInactivityMonitoringEnabled() { lifetime_->setInactivityMonitoringEnabled(); }
base::async::Task<void> UserStore::extendJwtLifetime() { return lifetime_->extendJwtLifetime(); }
void UserStore::setJwtLifetime(JwtServer server, JwtLifetime lifetime) {
  lifetime_->setJwtLifetime(server, std::move(lifetime));
}
void UserStore::updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change) {
  lifetime_->updateJwtLifetime(server, change);
}
void UserStore::scheduleLogout() { lifetime_->scheduleLogout(); }

bool UserStore::consumeAutomaticBiometricsAllowance() { return credentials_->consumeAutomaticBiometricsAllowance(); }
base::async::Task<void> UserStore::attemptBiometricLogin() { return credentials_->attemptBiometricLogin(); }
base::async::Task<std::shared_ptr<User>> UserStore::checkCredentials(std::string username, std::string password) {
  return credentials_->checkCredentials(std::move(username), std::move(password));
}
base::async::Task<void> UserStore::refreshStoredCredentialsCache() {
  return credentials_->refreshStoredCredentialsCache();
}
void UserStore::acceptDisclaimer() { credentials_->acceptDisclaimer(); }

void UserStore::showForgotPassword() { password_->showForgotPassword(); }
void UserStore::handleResetSuccess(std::string email) { password_->handleResetSuccess(std::move(email)); }
void UserStore::showLoginForm() { password_->showLoginForm(); }
void UserStore::setSendingResetPasswordEmail(bool value) { password_->setSendingResetPasswordEmail(value); }
void UserStore::setPasswordChanging(bool value) { password_->setPasswordChanging(value); }
base::async::Task<void> UserStore::resetPasswordRequest(std::string email) {
  return password_->resetPasswordRequest(std::move(email));
}
base::async::Task<bool> UserStore::changePassword(std::string oldPassword, std::string newPassword) {
  return password_->changePassword(std::move(oldPassword), std::move(newPassword));
}

// ---- reset and text dump ----

void UserStore::reset() {
  base::rx::action("_UserStore.reset", [&] {
    state_->email.set(std::nullopt);
    state_->success.set(false);
    state_->loginFuture.set(emptyLoginResponse());
  });
}

std::string UserStore::toString() const {
  return base::rx::untracked([&] {
    std::vector<std::pair<std::string, std::string>> entries{
        {"ulvi_disclaimer_accepted", text(ulvi_disclaimer_accepted())},
        {"areAllPermissionsAccepted", text(areAllPermissionsAccepted())},
        {"custom_title", text(custom_title())},
        {"email", text(email())},
        {"userOrgLabel", text(userOrgLabel())},
        {"success", text(success())},
        {"oneSignalEnabled", text(oneSignalEnabled())},
        {"loginFuture", text(loginFuture())},
        {"isKioskable", text(isKioskable())},
        {"isKioskDevice", text(isKioskDevice())},
        {"isPatternEnabled", text(isPatternEnabled())},
        {"isPatternSetup", text(isPatternSetup())},
        {"inactivityTimeout", SessionLifetime::formatDuration(inactivityTimeout())},
        {"isInactivityMonitoringEnabled", text(isInactivityMonitoringEnabled())},
        {"canAuthenticateWithBiometrics", text(canAuthenticateWithBiometrics())},
        {"isBiometricsAvailable", text(isBiometricsAvailable())},
        {"isBiometricsEnabled", text(isBiometricsEnabled())},
        {"showBiometricPrompt", text(showBiometricPrompt())},
        {"showingForgotPassword", text(showingForgotPassword())},
        {"showingResetSuccess", text(showingResetSuccess())},
        {"showingConfirmNewPassword", text(showingConfirmNewPassword())},
        {"showingPasswordChanged", text(showingPasswordChanged())},
        {"isSendingResetPasswordEmail", text(isSendingResetPasswordEmail())},
        {"isPasswordConfirming", text(isPasswordConfirming())},
        {"isPasswordChanging", text(isPasswordChanging())},
        {"resetEmail", text(resetEmail())},
        {"resetPasswordToken", text(resetPasswordToken())},
        {"isKioskLogging", text(isKioskLogging())},
        {"isPatternLoginKiosk", text(isPatternLoginKiosk())},
        {"isSyncingAfterLogin", text(isSyncingAfterLogin())},
        {"syncCurrentStep", text(syncCurrentStep())},
        {"syncProgress", text(syncProgress())},
        {"syncApiStatuses", state_->syncApiStatusesText()},
    };
    for (auto [server, name] : {std::pair{JwtServer::logistic, "Logistic"}, std::pair{JwtServer::broker, "Broker"},
                                std::pair{JwtServer::openAPI, "OpenAPI"}}) {
      const auto& lifetime = jwtLifetime(server);
      entries.emplace_back(fmt::format("jwt{}LastAction", name), text(lifetime.lastAction));
      entries.emplace_back(fmt::format("jwt{}Expiration", name), text(lifetime.expiration));
      entries.emplace_back(fmt::format("jwt{}SecondsUntilExpiration", name), text(lifetime.secondsUntilExpiration));
    }
    entries.insert(entries.end(), {
                                      {"suppressAutomaticBiometrics", text(suppressAutomaticBiometrics())},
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

std::vector<std::string> UserStore::missingCollaborators(const Services& services) {
  // Checked without creating anything: a lazy registration built now could need this store.
  std::vector<std::string> missing;
  auto check = [&](const auto& given, std::string_view name) {
    if (!given.available()) missing.emplace_back(name);
  };
  check(services.loginHistory, "LoginHistoryStore");
  check(services.syncers, "KarvoDataSyncerStoreInterface");
  check(services.fleetStore, "FleetStoreSessionInterface");
  check(services.alertStore, "AlertStoreSessionInterface");
  check(services.alertFilterStore, "AlertFilterStoreSessionInterface");
  check(services.notificationChannelStore, "NotificationChannelStoreSessionInterface");
  check(services.userList, "UserListStoreSessionInterface");
  check(services.statisticsStore, "StatisticsStoreSessionInterface");
  check(services.storeReset, "StoreResetInterface");
  check(services.fleetCache, "FleetCacheManagerInterface");
  check(services.activityManager, "UserActivityManagerInterface");
  check(services.permissions, "PermissionServiceInterface");
  check(services.errorDisplay, "ErrorDisplayServiceInterface");
  check(services.networkMetrics, "NetworkMetricsServiceInterface");
  check(services.popupStore, "PopupStore");
  check(services.kioskAuth, "KioskAuthServiceInterface");
  check(services.kioskLoginDialog, "KioskLoginDialogStoreInterface");
  check(services.panel, "PanelControllerInterface");
  check(services.oneSignal, "OneSignalServiceInterface");
  check(services.router, "SessionRouterInterface");
  check(services.languageStore, "LanguageStoreInterface");
  check(services.impersonateUserUseCase, "ImpersonateUserUseCase");
  return missing;
}

void UserStore::logMissingCollaborators(const Services& services) {
  std::string missing;
  for (const auto& name : missingCollaborators(services)) {
    missing += missing.empty() ? "" : ", ";
    missing += name;
  }
  if (!missing.empty())
    Logger::instance().user("[UserStore] Not available at start-up, looked up again when a flow needs them: " +
                            missing);
}

}  // namespace ulvi
