/*
 * Implements the fakes around the user store and the fixture that wires them together. A fake
 * records its calls, gives a prepared answer or throws a prepared failure, and some run a hook so
 * that a test can look at the session in mid-step. SetUp() builds storage, token store and login
 * history in that order, services() collects the current members, and makeStore() builds the user
 * store from them. Time comes from the fixture's scheduler, so timers and delays move only when a
 * test drives it.
 */
#include "tests/ulvi_common/domain/store/auth/session_fakes.h"

#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/data/sharedpref/memory_secure_backend.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/store/auth/user_store_lifetime.h"
#include "ulvi_common/domain/store/auth/user_store_logout.h"
#include "ulvi_common/domain/store/auth/user_store_session.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {

// The peer reaches into the store's private parts, to put it in a state without playing the whole
// flow that leads there. Values in state_ are set inside an action.
void UserStoreTestPeer::setSuccess(UserStore& s, bool v) {
  base::rx::action("test", [&] { s.state_->success.set(v); });
}
void UserStoreTestPeer::setEmail(UserStore& s, std::string v) {
  base::rx::action("test", [&] { s.state_->email.set(std::move(v)); });
}
void UserStoreTestPeer::setLoginFuture(UserStore& s, UserStore::LoginFuture f) {
  base::rx::action("test", [&] { s.state_->loginFuture.set(std::move(f)); });
}
// This flag belongs to the logout part and not to state_, and is assigned directly, without an
// action.
void UserStoreTestPeer::setLoggingOut(UserStore& s, bool v) { s.logout_->isLoggingOut_ = v; }
std::string UserStoreTestPeer::formatDuration(base::async::Millis d) {
  return user_store_parts::SessionLifetime::formatDuration(d);
}
void UserStoreTestPeer::setSync(UserStore& s, bool syncing, std::string step, double progress,
                                std::vector<base::json::Json> apiStatuses) {
  // One action around all three changes, so that they form a single update of the sync state.
  base::rx::action("test", [&] {
    s.state_->isSyncingAfterLogin.set(syncing);
    s.state_->setSyncStep(std::move(step), progress);
    s.state_->setSyncApiStatuses(apiStatuses);
  });
}

}  // namespace ulvi

namespace tevra::test::session {

// Builds the user through fromJson(), so the data passes the same parsing as JSON from elsewhere.
// A role or organization that is not given leaves its key out altogether. The oid is always
// present: makeUser("nurse@home", 2, "home") gets "oid-nurse@home", so two records of one person
// share it.
std::shared_ptr<User> makeUser(const std::string& username, std::optional<std::int64_t> role,
                               std::optional<std::string> organizationLabel, std::optional<std::string> oid) {
  base::json::Json data{{"username", username}, {"email", username}};
  if (role) data["role"] = *role;
  if (organizationLabel) data["organizationLabel"] = *organizationLabel;
  data["oid"] = oid ? *oid : "oid-" + username;
  return std::make_shared<User>(User::fromJson(data));
}

// The delay comes first, so a failure can be made to arrive late. With neither set the task simply
// completes. The arguments are values because they must survive the suspension.
base::async::Task<void> delayThenFail(std::optional<Millis> delay, std::optional<std::string> failure) {
  if (delay) co_await base::async::delay(*delay);
  if (failure) throw std::runtime_error(*failure);
}

// ---- use cases ----

base::async::Task<std::shared_ptr<User>> FakeLoginUseCase::execute(ulvi::LoginParams params) {
  // Recorded before the answer is given, so attempts that fail are counted too.
  calls.push_back(params);
  return answer.give();
}

base::async::Task<std::shared_ptr<User>> FakeLoginKioskCase::execute(ulvi::LoginParams params) {
  calls.push_back(params);
  return answer.give();
}

base::async::Task<std::shared_ptr<User>> FakeWhoAmIUseCase::execute() {
  ++calls;
  return answer.give();
}

base::async::Task<std::shared_ptr<User>> FakeCheckCredentialsUseCase::execute(ulvi::CheckCredentialsParams params) {
  calls.push_back(params);
  // A failure is an exception, while a wrong name or password is an ordinary answer: nullptr.
  if (failure) throw std::runtime_error(*failure);
  co_return params.username == username&& params.password == password ? user : nullptr;
}

base::async::Task<void> FakeResetPasswordRequestUseCase::execute(ulvi::ResetPasswordRequestParams params) {
  calls.push_back(params);
  co_await answer.give();
}

base::async::Task<ulvi::ChangePasswordResult> FakeChangePasswordUseCase::execute(ulvi::ChangePasswordParams params) {
  calls.push_back(params);
  // A refused current password has its own exception type and wins over the prepared answer. The
  // call is already recorded by then.
  if (refusesCurrent) throw ulvi::CurrentPasswordRefused("Old password incorrect");
  co_return co_await answer.give();
}

base::async::Task<ulvi::ImpersonateResult> FakeImpersonateUserUseCase::execute(std::string organizationLabel,
                                                                               std::string source,
                                                                               std::string username) {
  calls.push_back({organizationLabel, source, username});
  return answer.give();
}

// The base gets no collaborator, since execute() is overridden here and does not use one.
FakeSaveLoginStatusUseCase::FakeSaveLoginStatusUseCase() : ulvi::SaveLoginStatusUseCase(nullptr) {}

base::async::Task<void> FakeSaveLoginStatusUseCase::execute(bool isLoggedIn) {
  // Throws before recording, so `saved` holds only the values that were really stored.
  if (failure) throw std::runtime_error(*failure);
  saved.push_back(isLoggedIn);
  co_return;
}

// ---- stores and services ----

base::async::Task<void> FakeSyncers::initialize() {
  calls.push_back("initialize");
  // `running` feeds syncerCount() and syncerTypeNames(): three entries after a start, none after
  // logout().
  running = 3;
  co_return;
}
void FakeSyncers::logout() {
  calls.push_back("logout");
  running = 0;
}
base::async::Task<void> FakeSyncers::restartSyncers() {
  calls.push_back("restartSyncers");
  // A failed restart is recorded but leaves `running` as it was.
  if (restartFailure) throw std::runtime_error(*restartFailure);
  running = 3;
  co_return;
}
base::async::Task<void> FakeSyncers::waitInitialLoad(StatusCallback onStatusUpdate) {
  calls.push_back("waitInitialLoad");
  // The prepared updates are all delivered in order before the task completes. An empty callback
  // is allowed.
  if (onStatusUpdate)
    for (const auto& update : statusUpdates) onStatusUpdate(update);
  co_return;
}
std::size_t FakeSyncers::syncerCount() const { return running; }
std::vector<std::string> FakeSyncers::syncerTypeNames() const {
  // Parentheses matter here: they ask for `running` copies of the name.
  return std::vector<std::string>(running, "FakeSyncer");
}

std::shared_ptr<ulvi::ObservableOrganization> FakeFleetStore::currentOrganization() const {
  if (failure) throw std::runtime_error(*failure);
  return current.get();
}
void FakeFleetStore::clearStore() { ++cleared; }
void FakeFleetStore::markAsNewLogin() { newLogin = true; }
bool FakeFleetStore::isNewLogin() const { return newLogin; }
void FakeFleetStore::populateOrganizationsLight(std::vector<ulvi::OrganizationSummary> organizations) {
  populated.push_back(std::move(organizations));
}
// Only the latest list counts: after lists of 5 and then 2 organizations the size is 2.
std::size_t FakeFleetStore::organizationListSize() const { return populated.empty() ? 0 : populated.back().size(); }

void FakeAlertStore::clearAlerts() { ++cleared; }
void FakeAlertFilterStore::clearFilters() { ++cleared; }
void FakeNotificationChannelStore::clearNotifications() {
  // Throws before counting, so `cleared` counts only the calls that succeeded.
  if (failure) throw std::runtime_error(*failure);
  ++cleared;
}
void FakeUserList::clearUsers() {
  // Counted before the hook runs, so a hook that reads this counter already sees the call it is
  // part of.
  ++cleared;
  if (onClear) onClear();
}
void FakeCustomizationStatuses::clearCustomizationStatuses() {
  ++cleared;
  if (onClear) onClear();
}
base::async::Task<void> FakeStatisticsStore::refresh() {
  ++refreshes;
  co_return;
}
void FakeStoreReset::resetFleetAlertStore() { ++resets; }
base::async::Task<void> FakeFleetCache::clearAllCaches() {
  ++cleared;
  co_return;
}

FakeUserActivityManager::FakeUserActivityManager(base::async::Scheduler& scheduler) : scheduler(scheduler) {}

// Looks for inactivity every 5 seconds, so the callback comes at the first look at or after the
// timeout. With a timeout of 12 seconds and no activity the looks at 5 and 10 pass and the one at
// 15 fires.
void FakeUserActivityManager::startMonitoring(std::function<void()> onInactivity, Millis timeout,
                                              std::function<void()> onTokenLifetimeExtension) {
  // Drops the timers of an earlier start, which would otherwise run beside the new ones. It does
  // not go through stopMonitoring(), so `stops` stays as it is.
  cancel();
  active = true;
  lastActivity = scheduler.now();
  // Keeps whether an extension callback was given, not the callback itself. It must be read before
  // the callback is moved into its timer below.
  starts.push_back({timeout, static_cast<bool>(onTokenLifetimeExtension)});
  check = scheduler.every(Millis(5000), [this, onInactivity = std::move(onInactivity), timeout] {
    if (scheduler.now() - lastActivity >= timeout) {
      onInactivity();
      // Starts the count anew. Without it each later look, 5 seconds apart, would fire again.
      lastActivity = scheduler.now();
    }
  });
  if (onTokenLifetimeExtension)
    extension = scheduler.every(Millis(60000), [this, extend = std::move(onTokenLifetimeExtension)] {
      if (active) extend();
    });
}
void FakeUserActivityManager::stopMonitoring() {
  ++stops;
  cancel();
  active = false;
}
void FakeUserActivityManager::registerUserActivity() {
  // Activity outside monitoring is ignored; startMonitoring() sets its own starting time.
  if (active) lastActivity = scheduler.now();
}
void FakeUserActivityManager::resetTimer() { registerUserActivity(); }
void FakeUserActivityManager::cancel() {
  check.cancel();
  extension.cancel();
}

base::async::Task<bool> FakePermissionService::areAllRequiredPermissionsAccepted() {
  if (failure) throw std::runtime_error(*failure);
  co_return accepted;
}

void FakeErrorDisplay::showGenericError(const std::string& kind) { generic.push_back(kind); }
void FakeErrorDisplay::showApiError(std::int64_t code) { api.push_back(code); }

void FakeNetworkMetrics::startTimers() { ++starts; }
void FakeNetworkMetrics::stopTimers() { ++stops; }

base::async::Task<bool> FakeKioskAuth::checkAuthentication() {
  ++checks;
  // The hook may log the kiosk account in or throw. What it throws leaves through the task, and
  // the answer is then never given.
  if (onCheck) onCheck();
  co_return answer;
}

void FakeKioskLoginDialog::setShouldCloseDialog() { ++closes; }
void FakePanel::hidePanel() { ++hides; }

base::async::Task<void> FakeOneSignal::setExternalUserId(std::string username) {
  users.push_back(std::move(username));
  co_return;
}

void FakeRouter::go(const std::string& path) {
  // A route that fails is not recorded, so `paths` lists only the navigations that succeeded.
  if (failure) throw std::runtime_error(*failure);
  paths.push_back(path);
}

void FakeRouter::closeScreens() {
  ++closes;
  if (onClose) onClose();
}

std::string FakeLanguageStore::locale() const { return language; }

base::async::Task<bool> FakeLocalAuthentication::canCheckBiometrics() { co_return canCheck; }
base::async::Task<bool> FakeLocalAuthentication::isDeviceSupported() { co_return deviceSupported; }
base::async::Task<std::vector<std::string>> FakeLocalAuthentication::getAvailableBiometrics() { co_return enrolled; }
base::async::Task<bool> FakeLocalAuthentication::authenticate(std::string reason) {
  reasons.push_back(reason);
  // A platform failure is an exception, unlike a person who is not recognised, which gives false.
  // The reason is recorded in both cases.
  if (platformFailure) throw ulvi::LocalAuthenticationError(*platformFailure);
  co_return accepts;
}

// ---- the fixture ----

SessionTest::SessionTest()
    : vault_(std::make_shared<MemoryVault>()),
      isLoggedIn_(std::make_shared<ulvi::IsLoggedInUseCase>(nullptr)),
      saveLoginStatus_(std::make_shared<FakeSaveLoginStatusUseCase>()),
      login_(std::make_shared<FakeLoginUseCase>()),
      loginKiosk_(std::make_shared<FakeLoginKioskCase>()),
      errorStore_(std::make_shared<ulvi::ErrorStore>(scheduler_)),
      resetPassword_(std::make_shared<FakeResetPasswordRequestUseCase>()),
      changePassword_(std::make_shared<FakeChangePasswordUseCase>()),
      whoAmI_(std::make_shared<FakeWhoAmIUseCase>()),
      checkCredentials_(std::make_shared<FakeCheckCredentialsUseCase>()),
      syncers_(std::make_shared<FakeSyncers>()),
      fleet_(std::make_shared<FakeFleetStore>()),
      alerts_(std::make_shared<FakeAlertStore>()),
      alertFilters_(std::make_shared<FakeAlertFilterStore>()),
      channels_(std::make_shared<FakeNotificationChannelStore>()),
      statistics_(std::make_shared<FakeStatisticsStore>()),
      storeReset_(std::make_shared<FakeStoreReset>()),
      fleetCache_(std::make_shared<FakeFleetCache>()),
      permissions_(std::make_shared<FakePermissionService>()),
      errorDisplay_(std::make_shared<FakeErrorDisplay>()),
      networkMetrics_(std::make_shared<FakeNetworkMetrics>()),
      popup_(std::make_shared<ulvi::PopupStore>(scheduler_)),
      kioskAuth_(std::make_shared<FakeKioskAuth>()),
      kioskLoginDialog_(std::make_shared<FakeKioskLoginDialog>()),
      panel_(std::make_shared<FakePanel>()),
      oneSignal_(std::make_shared<FakeOneSignal>()),
      router_(std::make_shared<FakeRouter>()),
      language_(std::make_shared<FakeLanguageStore>()),
      impersonate_(std::make_shared<FakeImpersonateUserUseCase>()) {}

SessionTest::~SessionTest() = default;

// The order matters: the server keys and the storage must be ready before the token store, and the
// use case for the login state needs that token store.
void SessionTest::SetUp() {
  SecureStorageTest::SetUp();
  env_.set("ENABLE_LOG_USER", "true");
  ulvi::SourceKeys keys;
  keys.openapi = kOpenapi;
  keys.broker = kBroker;
  keys.logistic = kLogistic;
  keys.usesBroker = true;
  // Holds for the whole process, so TearDown() takes it back.
  ulvi::SourceKeys::setOverride(keys);
  auto o = options();
  // The function keeps a share of the vault and ignores path and key, so each backend opened here
  // works on the same data in memory.
  o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
    return std::make_unique<MemorySecureBackend>(vault);
  };
  storage_ = makeStorage(std::move(o));
  run(storage_->init());
  ulvi::TokenStore::Options tokenOptions;
  // The keys are looked up at each call, so the override in force at that time applies.
  tokenOptions.serverKeys = [] { return ulvi::SourceKeys::current(); };
  tokenOptions.isLinuxKiosk = [this] { return linuxKiosk_; };
  tokenStore_ = std::make_shared<ulvi::TokenStore>(storage_, std::move(tokenOptions));
  ulvi::LoginHistoryStore::Options historyOptions;
  historyOptions.credentialIterations = 1000;
  loginHistory_ = std::make_shared<ulvi::LoginHistoryStore>(*storage_, historyOptions, scheduler_);
  activity_ = std::make_shared<FakeUserActivityManager>(scheduler_);
  // Replaces the one from the constructor, which was made before there was a token store to give
  // it.
  isLoggedIn_ = std::make_shared<ulvi::IsLoggedInUseCase>(tokenStore_);
}

void SessionTest::TearDown() {
  // The store goes first, then the work still queued runs out, while the server keys and the
  // storage are still in place.
  store_.reset();
  scheduler_.runUntilIdle();
  ulvi::SourceKeys::setOverride(std::nullopt);
  SecureStorageTest::TearDown();
}

// Reads the members afresh at each call, so a fake replaced before makeStore() is the one the
// store gets. The scheduler is passed as a bare pointer and stays the fixture's own.
ulvi::UserStoreServices SessionTest::services() {
  ulvi::UserStoreServices s;
  s.tokenStore = tokenStore_;
  s.secureStorage = storage_;
  s.localAuthentication = localAuthentication_;
  s.scheduler = &scheduler_;
  s.isLinuxKiosk = [this] { return linuxKiosk_; };
  s.serverKeys = [] { return ulvi::SourceKeys::current(); };
  s.loginHistory = loginHistory_;
  s.syncers = syncers_;
  s.fleetStore = fleet_;
  s.alertStore = alerts_;
  s.alertFilterStore = alertFilters_;
  s.notificationChannelStore = channels_;
  s.userList = userList_;
  s.customizationStatuses = customizationStatuses_;
  s.statisticsStore = statistics_;
  s.storeReset = storeReset_;
  s.fleetCache = fleetCache_;
  s.activityManager = activity_;
  s.permissions = permissions_;
  s.errorDisplay = errorDisplay_;
  s.networkMetrics = networkMetrics_;
  s.popupStore = popup_;
  s.kioskAuth = kioskAuth_;
  s.kioskLoginDialog = kioskLoginDialog_;
  s.panel = panel_;
  s.oneSignal = oneSignal_;
  s.router = router_;
  s.languageStore = language_;
  s.impersonateUserUseCase = impersonate_;
  return s;
}

// `adjust` runs last and can override any service. The use cases and the error store are
// constructor arguments, so a test changes those through the fixture's members. The reference
// returned holds until the next makeStore() or until store_ is reset.
ulvi::UserStore& SessionTest::makeStore(std::function<void(ulvi::UserStoreServices&)> adjust) {
  auto s = services();
  if (adjust) adjust(s);
  store_ = std::make_unique<ulvi::UserStore>(isLoggedIn_, saveLoginStatus_, login_, loginKiosk_, errorStore_,
                                             resetPassword_, changePassword_, whoAmI_, checkCredentials_, std::move(s));
  // Lets the work queued by the construction finish, so a test starts from a settled store.
  scheduler_.runUntilIdle();
  return *store_;
}

void SessionTest::holdUser(const std::string& url, std::shared_ptr<User> user) {
  // The token goes in before the record, so whoever reacts to the new user already finds a token.
  // The text names the half and the server, which keeps person and kiosk tokens apart in
  // comparisons.
  tokenStore_->setUserJWT(url, "jwt-user-" + url);
  tokenStore_->setUser(url, std::move(user));
}
void SessionTest::holdKioskUser(const std::string& url, std::shared_ptr<User> user) {
  tokenStore_->setKioskJWT(url, "jwt-kiosk-" + url);
  tokenStore_->setKioskUser(url, std::move(user));
}

std::shared_ptr<ulvi::ObservableOrganization> SessionTest::organizationOn(const std::string& url,
                                                                          const std::string& label) {
  auto org = std::make_shared<ulvi::ObservableOrganization>();
  org->setOrganizationLabel(label);
  // An organization on the openapi server has only its label; on another server it also gets an
  // ERP entry under that server's address, marked ready to migrate.
  if (url != kOpenapi) org->SourceDTO_ErpData().set(url, ulvicore::Organization{.readyToMigrate = true});
  return org;
}

// Moves the fixture's clock by hand: advance(Millis(25000)) covers five of the 5-second looks for
// inactivity without any real waiting.
void SessionTest::advance(Millis d) { scheduler_.advance(d); }

}  // namespace tevra::test::session
