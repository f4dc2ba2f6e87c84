/*
 * SessionTest wires a UserStore to fakes that record their calls. SetUp builds the storage first,
 * then the token store, login history and activity manager on top; services gathers these with the
 * fakes, and makeStore constructs the store from them. A test usually sets answers or failures on
 * the fakes, calls the store, and then reads the recorded calls and counters. Timers and delays
 * run on the scheduler inherited from the base fixture, so virtual time moves when a test advances
 * it.
 */
#pragma once

// Fakes of the session store's collaborators and a fixture that builds a UserStore over them: a machine of
// its own (memory secure storage, manual scheduler, fake wall clock, captured log lines), a token store for a
// test edition with all three servers, a login history, and a service locator of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/data/auth/memory_secure_backend.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/source_keys.h"
#include "ulvi_common/core/session/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/core/session/interfaces/alert_store_session_interface.h"
#include "ulvi_common/core/session/interfaces/change_password_use_case.h"
#include "ulvi_common/core/session/interfaces/check_credentials_use_case.h"
#include "ulvi_common/core/session/interfaces/error_display_service_interface.h"
#include "ulvi_common/core/session/interfaces/fleet_cache_manager_interface.h"
#include "ulvi_common/core/session/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/core/session/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/core/session/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/core/session/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/core/session/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/core/session/interfaces/language_store_interface.h"
#include "ulvi_common/core/session/interfaces/local_authentication.h"
#include "ulvi_common/core/session/interfaces/login_kiosk_case.h"
#include "ulvi_common/core/session/interfaces/login_use_case.h"
#include "ulvi_common/core/session/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/core/session/interfaces/notification_channel_store_session_interface.h"
#include "ulvi_common/core/session/interfaces/one_signal_service_interface.h"
#include "ulvi_common/core/session/interfaces/panel_controller_interface.h"
#include "ulvi_common/core/session/interfaces/permission_service_interface.h"
#include "ulvi_common/core/session/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/core/session/interfaces/session_router_interface.h"
#include "ulvi_common/core/session/interfaces/statistics_store_session_interface.h"
#include "ulvi_common/core/session/interfaces/store_reset_interface.h"
#include "ulvi_common/core/session/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/core/session/interfaces/who_am_i_use_case.h"
#include "ulvi_common/core/session/is_logged_in_use_case.h"
#include "ulvi_common/core/session/save_login_status_use_case.h"
#include "ulvi_common/core/session/user_store.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/auth/history/login_history_store.h"
#include "ulvi_common/data/auth/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace tevra::test::session {

using base::async::Millis;
using ulvi::User;

// The three differ, so a user or token held under one server cannot be mistaken for another's.
// SetUp publishes them through SourceKeys.
inline const std::string kOpenapi = "https://openapi.session.test";
inline const std::string kBroker = "https://broker.session.test:8443";
inline const std::string kLogistic = "https://logistic.session.test";

// A person (or, with role 0, a kiosk account) as a server's answer describes it.
inline std::shared_ptr<User> makeUser(const std::string& username, std::optional<std::int64_t> role,
                                      std::optional<std::string> organizationLabel = std::nullopt,
                                      std::optional<std::string> oid = std::nullopt) {
  // The username doubles as the email.
  base::json::Json data{{"username", username}, {"email", username}};
  // Without a role the key is left out altogether, which is a different user from one with role 0.
  if (role) data["role"] = *role;
  if (organizationLabel) data["organizationLabel"] = *organizationLabel;
  // The default is derived from the name, so different names get different ids: makeUser("ann", 2)
  // has the oid "oid-ann".
  data["oid"] = oid ? *oid : "oid-" + username;
  return std::make_shared<User>(User::fromJson(data));
}

// ---- use cases ----

// Answers every call with `result` (or throws `failure`), after `delay` of virtual time when set.
template <class Result>
struct Answer {
  // Value-initialized: until a test sets it, a pointer answer is null and a bool answer is false.
  Result result{};
  std::optional<std::string> failure;
  std::optional<Millis> delay;

  // The delay comes before the failure, so a failing call can also fail late. The fields are read
  // through this while the coroutine runs: a result changed during the delay is the one returned,
  // and the Answer must outlive the task.
  base::async::Task<Result> give() {
    if (delay) co_await base::async::delay(*delay);
    if (failure) throw std::runtime_error(*failure);
    co_return result;
  }
};

struct FakeLoginUseCase : ulvi::LoginUseCase {
  std::vector<ulvi::LoginParams> calls;
  Answer<std::shared_ptr<User>> answer;
  base::async::Task<std::shared_ptr<User>> execute(ulvi::LoginParams params) override {
    // execute is a plain function that returns give's task, so the call is recorded at once, even
    // if the caller has not awaited the task yet.
    calls.push_back(params);
    return answer.give();
  }
};

struct FakeLoginKioskCase : ulvi::LoginKioskCase {
  std::vector<ulvi::LoginParams> calls;
  // A kiosk login fails unless a test says otherwise. Setting result alone is not enough: give
  // checks failure first, so it must be cleared as well.
  Answer<std::shared_ptr<User>> answer{.result = nullptr, .failure = "Invalid user", .delay = std::nullopt};
  base::async::Task<std::shared_ptr<User>> execute(ulvi::LoginParams params) override {
    calls.push_back(params);
    return answer.give();
  }
};

struct FakeWhoAmIUseCase : ulvi::WhoAmIUseCase {
  int calls = 0;
  Answer<std::shared_ptr<User>> answer;
  base::async::Task<std::shared_ptr<User>> execute() override {
    // Counted on the call itself, not when the answer arrives, so a test can see a request that is
    // still waiting out its delay.
    ++calls;
    return answer.give();
  }
};

// Knows one set of credentials.
struct FakeCheckCredentialsUseCase : ulvi::CheckCredentialsUseCase {
  std::vector<ulvi::CheckCredentialsParams> calls;
  std::string username;
  std::string password;
  std::shared_ptr<User> user;
  std::optional<std::string> failure;
  // A coroutine itself, unlike the fakes that forward to Answer: the call is recorded when the
  // body runs, and failure is thrown into the awaiting caller.
  base::async::Task<std::shared_ptr<User>> execute(ulvi::CheckCredentialsParams params) override {
    calls.push_back(params);
    if (failure) throw std::runtime_error(*failure);
    // Both parts must match exactly. Wrong credentials give a null user, not an exception;
    // exceptions are left to failure.
    co_return params.username == username&& params.password == password ? user : nullptr;
  }
};

struct FakeResetPasswordRequestUseCase : ulvi::ResetPasswordRequestUseCase {
  std::vector<ulvi::ResetPasswordRequestParams> calls;
  // The bool is only a placeholder, because Answer needs a result member and cannot hold void.
  // execute drops it.
  Answer<bool> answer;
  base::async::Task<void> execute(ulvi::ResetPasswordRequestParams params) override {
    calls.push_back(params);
    // Awaited rather than returned because the task types differ; this is also how the delay and
    // the failure reach the caller.
    co_await answer.give();
  }
};

struct FakeChangePasswordUseCase : ulvi::ChangePasswordUseCase {
  std::vector<ulvi::ChangePasswordParams> calls;
  // Succeeds by default; a plain Answer<bool> would report false.
  Answer<bool> answer{.result = true, .failure = std::nullopt, .delay = std::nullopt};
  base::async::Task<bool> execute(ulvi::ChangePasswordParams params) override {
    calls.push_back(params);
    return answer.give();
  }
};

struct FakeImpersonateUserUseCase : ulvi::ImpersonateUserUseCase {
  struct Call {
    std::string organizationLabel, source, username;
  };
  std::vector<Call> calls;
  // Starts as a default-constructed result, so a test that expects a successful impersonation has
  // to fill it in.
  Answer<ulvi::ImpersonateResult> answer;
  base::async::Task<ulvi::ImpersonateResult> execute(std::string organizationLabel, std::string source,
                                                     std::string username) override {
    calls.push_back({organizationLabel, source, username});
    return answer.give();
  }
};

// Records the saved flags; `failure` makes a save fail as the real one does (after the error display).
struct FakeSaveLoginStatusUseCase : ulvi::SaveLoginStatusUseCase {
  // The base class wants a dependency that this fake has no use for: execute is overridden and
  // does not call the base version.
  FakeSaveLoginStatusUseCase() : ulvi::SaveLoginStatusUseCase(nullptr) {}
  std::vector<bool> saved;
  std::optional<std::string> failure;
  base::async::Task<void> execute(bool isLoggedIn) override {
    // Thrown before the flag is recorded, so saved holds only the saves that succeeded.
    if (failure) throw std::runtime_error(*failure);
    saved.push_back(isLoggedIn);
    co_return;
  }
};

// ---- stores and services ----

struct FakeSyncers : ulvi::KarvoDataSyncerStoreInterface {
  // "initialize", "logout", "restartSyncers", "waitInitialLoad", in call order.
  std::vector<std::string> calls;
  // One inner vector is one callback call, so two entries mean the callback runs twice.
  std::vector<std::vector<base::json::Json>> statusUpdates;  // delivered by waitInitialLoad
  std::optional<std::string> restartFailure;
  // Stands for the live syncers: 3 after initialize or a successful restart, 0 after logout.
  // syncerCount and syncerTypeNames both follow it, so they agree with each other.
  std::size_t running = 0;
  base::async::Task<void> initialize() override {
    calls.push_back("initialize");
    running = 3;
    co_return;
  }
  void logout() override {
    calls.push_back("logout");
    running = 0;
  }
  base::async::Task<void> restartSyncers() override {
    calls.push_back("restartSyncers");
    // The attempt is already in calls, but running keeps its old value: a restart that fails after
    // logout still leaves 0 syncers.
    if (restartFailure) throw std::runtime_error(*restartFailure);
    running = 3;
    co_return;
  }
  base::async::Task<void> waitInitialLoad(StatusCallback onStatusUpdate) override {
    calls.push_back("waitInitialLoad");
    // An empty callback is allowed and skips the delivery. Otherwise the updates go out in order
    // before the task finishes, so a caller that awaited it has seen them all. The callback must
    // not change statusUpdates, which is being iterated.
    if (onStatusUpdate)
      for (const auto& update : statusUpdates) onStatusUpdate(update);
    co_return;
  }
  std::size_t syncerCount() const override { return running; }
  std::vector<std::string> syncerTypeNames() const override { return std::vector<std::string>(running, "FakeSyncer"); }
};

struct FakeFleetStore : ulvi::FleetStoreSessionInterface {
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr, "FakeFleetStore.current"};
  std::optional<std::string> failure;  // thrown by currentOrganization
  int cleared = 0;
  // Once markAsNewLogin has set it, it stays true; clearStore does not reset it.
  bool newLogin = false;
  // Keeps the list from each call, but organizationListSize looks at the last one: after lists of
  // 2 and then 5 organizations the size is 5, and before the first call it is 0.
  std::vector<std::vector<ulvi::OrganizationSummary>> populated;
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override {
    if (failure) throw std::runtime_error(*failure);
    return current.get();
  }
  // Only counts. current and populated stay as they were, so a test that needs an empty fleet
  // after clearing must empty them itself.
  void clearStore() override { ++cleared; }
  void markAsNewLogin() override { newLogin = true; }
  bool isNewLogin() const override { return newLogin; }
  void populateOrganizationsLight(std::vector<ulvi::OrganizationSummary> organizations) override {
    populated.push_back(std::move(organizations));
  }
  std::size_t organizationListSize() const override { return populated.empty() ? 0 : populated.back().size(); }
};

struct FakeAlertStore : ulvi::AlertStoreSessionInterface {
  int cleared = 0;
  void clearAlerts() override { ++cleared; }
};
struct FakeAlertFilterStore : ulvi::AlertFilterStoreSessionInterface {
  int cleared = 0;
  void clearFilters() override { ++cleared; }
};
struct FakeNotificationChannelStore : ulvi::NotificationChannelStoreSessionInterface {
  int cleared = 0;
  std::optional<std::string> failure;
  void clearNotifications() override {
    // Thrown before the counter moves, so cleared counts the successful calls only.
    if (failure) throw std::runtime_error(*failure);
    ++cleared;
  }
};
struct FakeStatisticsStore : ulvi::StatisticsStoreSessionInterface {
  int refreshes = 0;
  base::async::Task<void> refresh() override {
    ++refreshes;
    co_return;
  }
};
struct FakeStoreReset : ulvi::StoreResetInterface {
  int resets = 0;
  void resetFleetAlertStore() override { ++resets; }
};
struct FakeFleetCache : ulvi::FleetCacheManagerInterface {
  int cleared = 0;
  base::async::Task<void> clearAllCaches() override {
    ++cleared;
    co_return;
  }
};

// The login layer's activity manager as it behaves: an idle check every 5 s and, when asked, a token
// extension every 60 s, on the given scheduler.
struct FakeUserActivityManager : ulvi::UserActivityManagerInterface {
  struct Start {
    Millis timeout;
    bool withTokenExtension;
  };
  // Keeps a reference, so the scheduler must outlive the manager. In SessionTest it belongs to the
  // base class and is destroyed after this fixture's members.
  explicit FakeUserActivityManager(base::async::Scheduler& scheduler) : scheduler(scheduler) {}

  void startMonitoring(std::function<void()> onInactivity, Millis timeout,
                       std::function<void()> onTokenLifetimeExtension) override {
    // Drops the timers of an earlier start, so a repeated start leaves one idle check, not two. It
    // also ends an old token extension when the new start asks for none.
    cancel();
    active = true;
    lastActivity = scheduler.now();
    // Whether an extension was asked for is noted here, before that callback is moved into its
    // timer further down.
    starts.push_back({timeout, static_cast<bool>(onTokenLifetimeExtension)});
    // Idleness is noticed at a check, not at the exact moment. With a timeout of 12 s and no
    // activity, the checks at 5 s and 10 s pass and the one at 15 s reports; a timeout of 10 s is
    // reported at 10 s, because the comparison includes equality.
    check = scheduler.every(Millis(5000), [this, onInactivity = std::move(onInactivity), timeout] {
      if (scheduler.now() - lastActivity >= timeout) {
        onInactivity();
        // Starts a new idle period after the report; otherwise each following check, 5 s apart,
        // would report again.
        lastActivity = scheduler.now();
      }
    });
    if (onTokenLifetimeExtension)
      extension = scheduler.every(Millis(60000), [this, extend = std::move(onTokenLifetimeExtension)] {
        // The extension is bound to monitoring: with active false a tick has no effect.
        if (active) extend();
      });
  }
  void stopMonitoring() override {
    // Counts each call, including a stop when nothing was being monitored, so stops can exceed the
    // number of starts.
    ++stops;
    cancel();
    active = false;
  }
  void registerUserActivity() override {
    // Activity outside monitoring is ignored. It needs no memory of it, since startMonitoring sets
    // lastActivity itself.
    if (active) lastActivity = scheduler.now();
  }
  void resetTimer() override { registerUserActivity(); }
  bool monitoring() const { return active; }

  base::async::Scheduler& scheduler;
  std::vector<Start> starts;
  int stops = 0;

 private:
  // Also runs on the first start, when both handles are still default constructed.
  void cancel() {
    check.cancel();
    extension.cancel();
  }
  bool active = false;
  base::async::TimePoint lastActivity{};
  base::async::TimerHandle check;
  base::async::TimerHandle extension;
};

struct FakePermissionService : ulvi::PermissionServiceInterface {
  bool accepted = true;
  std::optional<std::string> failure;
  base::async::Task<bool> areAllRequiredPermissionsAccepted() override {
    // A failed query is distinct from a refusal: the first throws, the second returns accepted as
    // false.
    if (failure) throw std::runtime_error(*failure);
    co_return accepted;
  }
};

struct FakeErrorDisplay : ulvi::ErrorDisplayServiceInterface {
  std::vector<std::string> generic;
  std::vector<std::int64_t> api;
  void showGenericError(const std::string& kind) override { generic.push_back(kind); }
  void showApiError(std::int64_t code) override { api.push_back(code); }
};

struct FakeNetworkMetrics : ulvi::NetworkMetricsServiceInterface {
  int starts = 0;
  int stops = 0;
  void startTimers() override { ++starts; }
  void stopTimers() override { ++stops; }
};

struct FakeKioskAuth : ulvi::KioskAuthServiceInterface {
  int checks = 0;
  bool answer = true;
  // Runs after the check is counted and before the answer is given, so whatever it changes is in
  // place when the awaiting caller continues.
  std::function<void()> onCheck;  // e.g. puts the kiosk account back into the token store
  base::async::Task<bool> checkAuthentication() override {
    ++checks;
    if (onCheck) onCheck();
    co_return answer;
  }
};

struct FakeKioskLoginDialog : ulvi::KioskLoginDialogStoreInterface {
  int closes = 0;
  void setShouldCloseDialog() override { ++closes; }
};

struct FakePanel : ulvi::PanelControllerInterface {
  int hides = 0;
  void hidePanel() override { ++hides; }
};

struct FakeOneSignal : ulvi::OneSignalServiceInterface {
  std::vector<std::string> users;
  base::async::Task<void> setExternalUserId(std::string username) override {
    users.push_back(std::move(username));
    co_return;
  }
};

struct FakeRouter : ulvi::SessionRouterInterface {
  std::vector<std::string> paths;
  std::optional<std::string> failure;
  void go(const std::string& path) override {
    // A failing navigation is not recorded, so paths lists only the places actually reached.
    if (failure) throw std::runtime_error(*failure);
    paths.push_back(path);
  }
};

struct FakeLanguageStore : ulvi::LanguageStoreInterface {
  std::string language = "en";
  std::string locale() const override { return language; }
};

// A platform with biometrics: by default it can check them, has a fingerprint enrolled and authenticates.
struct FakeLocalAuthentication : ulvi::LocalAuthentication {
  bool canCheck = true;
  bool deviceSupported = true;
  std::vector<std::string> enrolled{"fingerprint"};
  bool accepts = true;
  std::optional<std::string> platformFailure;  // thrown as LocalAuthenticationError by authenticate
  std::vector<std::string> reasons;
  base::async::Task<bool> canCheckBiometrics() override { co_return canCheck; }
  base::async::Task<bool> isDeviceSupported() override { co_return deviceSupported; }
  base::async::Task<std::vector<std::string>> getAvailableBiometrics() override { co_return enrolled; }
  base::async::Task<bool> authenticate(std::string reason) override {
    // Recorded before the outcome is decided, so reasons counts prompts that failed or were
    // refused as well. A refusal returns accepts as false; a platform failure throws.
    reasons.push_back(reason);
    if (platformFailure) throw ulvi::LocalAuthenticationError(*platformFailure);
    co_return accepts;
  }
};

// ---- the fixture ----

class SessionTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    // Must come first: the steps below use the scheduler and the options that the base fixture
    // provides.
    SecureStorageTest::SetUp();
    env_.set("ENABLE_LOG_USER", "true");
    ulvi::SourceKeys keys;
    keys.openapi = kOpenapi;
    keys.broker = kBroker;
    keys.logistic = kLogistic;
    keys.usesBroker = true;
    // The override is static and not part of this object, so TearDown has to take it back, or
    // later tests in the same process would still see these servers.
    ulvi::SourceKeys::setOverride(keys);
    auto o = options();
    // Replaces the encrypted database by memory and ignores the path and the key. Each opening
    // gets a new backend over the same vault, so data written earlier is still there when the
    // storage is opened again.
    o.openEncrypted = [vault = vault_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<MemorySecureBackend>(vault);
    };
    storage_ = makeStorage(std::move(o));
    // Initialized before the token store and the login history are built on it.
    run(storage_->init());
    ulvi::TokenStore::Options tokenOptions;
    // A function rather than a copy of the keys, so an override changed during a test is what the
    // next call returns.
    tokenOptions.serverKeys = [] { return ulvi::SourceKeys::current(); };
    // Reads the member at each call, so a test can switch linuxKiosk_ even after the token store
    // is built.
    tokenOptions.isLinuxKiosk = [this] { return linuxKiosk_; };
    tokenStore_ = std::make_shared<ulvi::TokenStore>(storage_, std::move(tokenOptions));
    ulvi::LoginHistoryStore::Options historyOptions;
    historyOptions.credentialIterations = 1000;
    // Takes the storage object and not the shared pointer, so storage_ has to keep it alive.
    // storage_ is declared earlier and is therefore destroyed later.
    loginHistory_ = std::make_shared<ulvi::LoginHistoryStore>(*storage_, historyOptions, scheduler_);
    activity_ = std::make_shared<FakeUserActivityManager>(scheduler_);
    // Replaces the instance built over a null token store. This has to happen before makeStore,
    // which passes the pointer on.
    isLoggedIn_ = std::make_shared<ulvi::IsLoggedInUseCase>(tokenStore_);
  }

  void TearDown() override {
    // The store goes first, while its collaborators still exist. Work it left on the scheduler
    // then runs out before the server keys are withdrawn and the base fixture is taken down.
    store_.reset();
    scheduler_.runUntilIdle();
    ulvi::SourceKeys::setOverride(std::nullopt);
    SecureStorageTest::TearDown();
  }

  // Every collaborator is a fake of this fixture; `adjust` may change them before the store is built.
  ulvi::UserStoreServices services() {
    // The pointers are taken as they are at this call. A test can still change a fake's fields
    // later, but assigning a new object to a fixture member after makeStore does not reach this
    // struct.
    ulvi::UserStoreServices s;
    s.tokenStore = tokenStore_;
    s.secureStorage = storage_;
    s.localAuthentication = localAuthentication_;
    // A raw pointer without ownership; the scheduler of the base fixture outlives the store.
    s.scheduler = &scheduler_;
    s.isLinuxKiosk = [this] { return linuxKiosk_; };
    s.serverKeys = [] { return ulvi::SourceKeys::current(); };
    s.loginHistory = loginHistory_;
    s.syncers = syncers_;
    s.fleetStore = fleet_;
    s.alertStore = alerts_;
    s.alertFilterStore = alertFilters_;
    s.notificationChannelStore = channels_;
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

  // Builds the store and lets its start-up run (the storage answers at once; no virtual time passes).
  ulvi::UserStore& makeStore(std::function<void(ulvi::UserStoreServices&)> adjust = {}) {
    auto s = services();
    // Works on this call's copy of the services: setting one to null here leaves the fixture's
    // member intact. The use cases are not part of the struct, so a test replaces those members
    // before calling makeStore.
    if (adjust) adjust(s);
    // On a second call the new store is constructed before the assignment destroys the old one.
    // Reset store_ first where the two must not overlap.
    store_ =
        std::make_unique<ulvi::UserStore>(isLoggedIn_, saveLoginStatus_, login_, loginKiosk_, errorStore_,
                                          resetPassword_, changePassword_, whoAmI_, checkCredentials_, std::move(s));
    scheduler_.runUntilIdle();
    // The reference is valid until the next makeStore call or TearDown.
    return *store_;
  }

  // Puts a user (person or kiosk account) and its JWT under `url`, as a login does.
  void holdUser(const std::string& url, std::shared_ptr<User> user) {
    // The URL is part of the token, so a test can tell whose token was used. The kiosk variant
    // below has another prefix, which keeps both apart when they are held under the same server.
    tokenStore_->setUserJWT(url, "jwt-user-" + url);
    tokenStore_->setUser(url, std::move(user));
  }
  void holdKioskUser(const std::string& url, std::shared_ptr<User> user) {
    tokenStore_->setKioskJWT(url, "jwt-kiosk-" + url);
    tokenStore_->setKioskUser(url, std::move(user));
  }

  // An organization served by `url`: the open API for the open API URL, else the core server instance.
  std::shared_ptr<ulvi::ObservableOrganization> organizationOn(const std::string& url, const std::string& label) {
    auto org = std::make_shared<ulvi::ObservableOrganization>();
    org->setOrganizationLabel(label);
    // The open API case is expressed by an untouched map. For another URL, such as kBroker, the
    // organization gets one entry under that URL.
    if (url != kOpenapi) org->SourceDTO_ErpData().set(url, ulvicore::Organization{.readyToMigrate = true});
    return org;
  }

  // Advances virtual time by `d`, running every timer on the way.
  void advance(Millis d) { scheduler_.advance(d); }

  // Shared with each backend that SetUp's opener creates, so the stored data does not depend on
  // one backend's lifetime.
  std::shared_ptr<MemoryVault> vault_ = std::make_shared<MemoryVault>();
  std::shared_ptr<ulvi::KarvoSecureStorage> storage_;
  std::shared_ptr<ulvi::TokenStore> tokenStore_;
  std::shared_ptr<ulvi::LoginHistoryStore> loginHistory_;
  bool linuxKiosk_ = false;
  // Declared before scopedClock_, which takes it, so the guard is destroyed while the clock still
  // exists; locator_ and scopedLocator_ follow the same order. advance moves the scheduler and
  // makes no call to this clock.
  base::sys::FakeClock clock_;
  base::sys::ScopedClock scopedClock_{clock_};
  ulvi::di::ServiceLocator locator_;
  ulvi::di::ScopedServiceLocator scopedLocator_{locator_};

  // A placeholder until SetUp has built the token store.
  std::shared_ptr<ulvi::IsLoggedInUseCase> isLoggedIn_ = std::make_shared<ulvi::IsLoggedInUseCase>(nullptr);
  std::shared_ptr<FakeSaveLoginStatusUseCase> saveLoginStatus_ = std::make_shared<FakeSaveLoginStatusUseCase>();
  std::shared_ptr<FakeLoginUseCase> login_ = std::make_shared<FakeLoginUseCase>();
  std::shared_ptr<FakeLoginKioskCase> loginKiosk_ = std::make_shared<FakeLoginKioskCase>();
  // May use scheduler_ in its initializer because base class members are constructed before those
  // of this class.
  std::shared_ptr<ulvi::ErrorStore> errorStore_ = std::make_shared<ulvi::ErrorStore>(scheduler_);
  std::shared_ptr<FakeResetPasswordRequestUseCase> resetPassword_ = std::make_shared<FakeResetPasswordRequestUseCase>();
  std::shared_ptr<FakeChangePasswordUseCase> changePassword_ = std::make_shared<FakeChangePasswordUseCase>();
  std::shared_ptr<FakeWhoAmIUseCase> whoAmI_ = std::make_shared<FakeWhoAmIUseCase>();
  std::shared_ptr<FakeCheckCredentialsUseCase> checkCredentials_ = std::make_shared<FakeCheckCredentialsUseCase>();

  // For a test with biometrics, assign a FakeLocalAuthentication before makeStore, or set it
  // through adjust.
  std::shared_ptr<ulvi::LocalAuthentication> localAuthentication_;  // none: the platform's (never available)
  std::shared_ptr<FakeSyncers> syncers_ = std::make_shared<FakeSyncers>();
  std::shared_ptr<FakeFleetStore> fleet_ = std::make_shared<FakeFleetStore>();
  std::shared_ptr<FakeAlertStore> alerts_ = std::make_shared<FakeAlertStore>();
  std::shared_ptr<FakeAlertFilterStore> alertFilters_ = std::make_shared<FakeAlertFilterStore>();
  std::shared_ptr<FakeNotificationChannelStore> channels_ = std::make_shared<FakeNotificationChannelStore>();
  std::shared_ptr<FakeStatisticsStore> statistics_ = std::make_shared<FakeStatisticsStore>();
  std::shared_ptr<FakeStoreReset> storeReset_ = std::make_shared<FakeStoreReset>();
  std::shared_ptr<FakeFleetCache> fleetCache_ = std::make_shared<FakeFleetCache>();
  // Null until SetUp creates it on the scheduler.
  std::shared_ptr<FakeUserActivityManager> activity_;
  std::shared_ptr<FakePermissionService> permissions_ = std::make_shared<FakePermissionService>();
  std::shared_ptr<FakeErrorDisplay> errorDisplay_ = std::make_shared<FakeErrorDisplay>();
  std::shared_ptr<FakeNetworkMetrics> networkMetrics_ = std::make_shared<FakeNetworkMetrics>();
  std::shared_ptr<ulvi::PopupStore> popup_ = std::make_shared<ulvi::PopupStore>(scheduler_);
  std::shared_ptr<FakeKioskAuth> kioskAuth_ = std::make_shared<FakeKioskAuth>();
  std::shared_ptr<FakeKioskLoginDialog> kioskLoginDialog_ = std::make_shared<FakeKioskLoginDialog>();
  std::shared_ptr<FakePanel> panel_ = std::make_shared<FakePanel>();
  std::shared_ptr<FakeOneSignal> oneSignal_ = std::make_shared<FakeOneSignal>();
  std::shared_ptr<FakeRouter> router_ = std::make_shared<FakeRouter>();
  std::shared_ptr<FakeLanguageStore> language_ = std::make_shared<FakeLanguageStore>();
  std::shared_ptr<FakeImpersonateUserUseCase> impersonate_ = std::make_shared<FakeImpersonateUserUseCase>();

  // Declared last, so it is destroyed before the collaborators above even if TearDown did not
  // reset it.
  std::unique_ptr<ulvi::UserStore> store_;
};

}  // namespace tevra::test::session
