#pragma once

// Fakes of the session store's collaborators and a fixture that builds a UserStore over them: a machine of
// its own (memory secure storage, manual scheduler, fake wall clock, captured log lines), a token store for a
// test edition with all three servers, a login history, and a service locator of the test's own.
// Declarations only: the bodies are in session_fakes.cpp, built once for the suite.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable.h"
#include "base/sys/clock.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_filter_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/alert_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/customization_statuses_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_cache_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_auth_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/language_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/local_authentication.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/network_metrics_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/notification_channel_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/one_signal_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/panel_controller_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/permission_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/statistics_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/store_reset_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/user_list_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/usecase/auth/is_logged_in_use_case.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"

namespace ulvi {
class ErrorStore;
class LoginHistoryStore;
class ObservableOrganization;
class PopupStore;
}  // namespace ulvi

namespace tevra::test {
struct MemoryVault;
}

namespace ulvi {

// Writes the fields only the flows write, to look at the store's own reaction to them.
struct UserStoreTestPeer {
  static void setSuccess(UserStore& s, bool v);
  static void setEmail(UserStore& s, std::string v);
  static void setLoginFuture(UserStore& s, UserStore::LoginFuture f);
  static void setLoggingOut(UserStore& s, bool v);
  static std::string formatDuration(base::async::Millis d);
  // Publishes one synchronisation state in one action, as the login flow does between its steps (the
  // listeners are not told; call notifyListeners).
  static void setSync(UserStore& s, bool syncing, std::string step, double progress,
                      std::vector<base::json::Json> apiStatuses = {});
};

}  // namespace ulvi

namespace tevra::test::session {

using base::async::Millis;
using ulvi::User;

inline const std::string kOpenapi = "https://openapi.session.test";
inline const std::string kBroker = "https://broker.session.test:8443";
inline const std::string kLogistic = "https://logistic.session.test";

// A person (or, with role 0, a kiosk account) as a server's answer describes it.
std::shared_ptr<User> makeUser(const std::string& username, std::optional<std::int64_t> role,
                               std::optional<std::string> organizationLabel = std::nullopt,
                               std::optional<std::string> oid = std::nullopt);

// ---- use cases ----

// Waits `delay` of virtual time when set, then throws `failure` when set.
base::async::Task<void> delayThenFail(std::optional<Millis> delay, std::optional<std::string> failure);

// Answers every call with `result` (or throws `failure`), after `delay` of virtual time when set.
template <class Result>
struct Answer {
  Result result{};
  std::optional<std::string> failure;
  std::optional<Millis> delay;

  base::async::Task<Result> give() {
    co_await delayThenFail(delay, failure);
    co_return result;
  }
};

struct FakeLoginUseCase : ulvi::LoginUseCase {
  std::vector<ulvi::LoginParams> calls;
  Answer<std::shared_ptr<User>> answer;
  base::async::Task<std::shared_ptr<User>> execute(ulvi::LoginParams params) override;
};

struct FakeLoginKioskCase : ulvi::LoginKioskCase {
  std::vector<ulvi::LoginParams> calls;
  Answer<std::shared_ptr<User>> answer{.result = nullptr, .failure = "Invalid user", .delay = std::nullopt};
  base::async::Task<std::shared_ptr<User>> execute(ulvi::LoginParams params) override;
};

struct FakeWhoAmIUseCase : ulvi::WhoAmIUseCase {
  int calls = 0;
  Answer<std::shared_ptr<User>> answer;
  base::async::Task<std::shared_ptr<User>> execute() override;
};

// Knows one set of credentials.
struct FakeCheckCredentialsUseCase : ulvi::CheckCredentialsUseCase {
  std::vector<ulvi::CheckCredentialsParams> calls;
  std::string username;
  std::string password;
  std::shared_ptr<User> user;
  std::optional<std::string> failure;
  base::async::Task<std::shared_ptr<User>> execute(ulvi::CheckCredentialsParams params) override;
};

struct FakeResetPasswordRequestUseCase : ulvi::ResetPasswordRequestUseCase {
  std::vector<ulvi::ResetPasswordRequestParams> calls;
  Answer<bool> answer;
  base::async::Task<void> execute(ulvi::ResetPasswordRequestParams params) override;
};

struct FakeChangePasswordUseCase : ulvi::ChangePasswordUseCase {
  std::vector<ulvi::ChangePasswordParams> calls;
  Answer<ulvi::ChangePasswordResult> answer;
  bool refusesCurrent = false;  // fails as a wrong current password does
  base::async::Task<ulvi::ChangePasswordResult> execute(ulvi::ChangePasswordParams params) override;
};

struct FakeImpersonateUserUseCase : ulvi::ImpersonateUserUseCase {
  struct Call {
    std::string organizationLabel, source, username;
  };
  std::vector<Call> calls;
  Answer<ulvi::ImpersonateResult> answer;
  base::async::Task<ulvi::ImpersonateResult> execute(std::string organizationLabel, std::string source,
                                                     std::string username) override;
};

// Records the saved flags; `failure` makes a save fail as the real one does (after the error display).
struct FakeSaveLoginStatusUseCase : ulvi::SaveLoginStatusUseCase {
  FakeSaveLoginStatusUseCase();
  std::vector<bool> saved;
  std::optional<std::string> failure;
  base::async::Task<void> execute(bool isLoggedIn) override;
};

// ---- stores and services ----

struct FakeSyncers : ulvi::KarvoDataSyncerStoreInterface {
  // "initialize", "logout", "restartSyncers", "waitInitialLoad", in call order.
  std::vector<std::string> calls;
  std::vector<std::vector<base::json::Json>> statusUpdates;  // delivered by waitInitialLoad
  std::optional<std::string> restartFailure;
  std::size_t running = 0;
  base::async::Task<void> initialize() override;
  void logout() override;
  base::async::Task<void> restartSyncers() override;
  base::async::Task<void> waitInitialLoad(StatusCallback onStatusUpdate) override;
  std::size_t syncerCount() const override;
  std::vector<std::string> syncerTypeNames() const override;
};

struct FakeFleetStore : ulvi::FleetStoreSessionInterface {
  base::rx::Observable<std::shared_ptr<ulvi::ObservableOrganization>> current{nullptr, "FakeFleetStore.current"};
  std::optional<std::string> failure;  // thrown by currentOrganization
  int cleared = 0;
  bool newLogin = false;
  std::vector<std::vector<ulvi::OrganizationSummary>> populated;
  std::shared_ptr<ulvi::ObservableOrganization> currentOrganization() const override;
  void clearStore() override;
  void markAsNewLogin() override;
  bool isNewLogin() const override;
  void populateOrganizationsLight(std::vector<ulvi::OrganizationSummary> organizations) override;
  std::size_t organizationListSize() const override;
};

struct FakeAlertStore : ulvi::AlertStoreSessionInterface {
  int cleared = 0;
  void clearAlerts() override;
};
struct FakeAlertFilterStore : ulvi::AlertFilterStoreSessionInterface {
  int cleared = 0;
  void clearFilters() override;
};
struct FakeNotificationChannelStore : ulvi::NotificationChannelStoreSessionInterface {
  int cleared = 0;
  std::optional<std::string> failure;
  void clearNotifications() override;
};
struct FakeUserList : ulvi::UserListStoreSessionInterface {
  int cleared = 0;
  std::function<void()> onClear;
  void clearUsers() override;
};
struct FakeCustomizationStatuses : ulvi::CustomizationStatusesSessionInterface {
  int cleared = 0;
  std::function<void()> onClear;
  void clearCustomizationStatuses() override;
};
struct FakeStatisticsStore : ulvi::StatisticsStoreSessionInterface {
  int refreshes = 0;
  base::async::Task<void> refresh() override;
};
struct FakeStoreReset : ulvi::StoreResetInterface {
  int resets = 0;
  void resetFleetAlertStore() override;
};
struct FakeFleetCache : ulvi::FleetCacheManagerInterface {
  int cleared = 0;
  base::async::Task<void> clearAllCaches() override;
};

// The login layer's activity manager as it behaves: an idle check every 5 s and, when asked, a token
// extension every 60 s, on the given scheduler.
struct FakeUserActivityManager : ulvi::UserActivityManagerInterface {
  struct Start {
    Millis timeout;
    bool withTokenExtension;
  };
  explicit FakeUserActivityManager(base::async::Scheduler& scheduler);

  void startMonitoring(std::function<void()> onInactivity, Millis timeout,
                       std::function<void()> onTokenLifetimeExtension) override;
  void stopMonitoring() override;
  void registerUserActivity() override;
  void resetTimer() override;
  bool monitoring() const { return active; }

  base::async::Scheduler& scheduler;
  std::vector<Start> starts;
  int stops = 0;

 private:
  void cancel();
  bool active = false;
  base::async::TimePoint lastActivity{};
  base::async::TimerHandle check;
  base::async::TimerHandle extension;
};

struct FakePermissionService : ulvi::PermissionServiceInterface {
  bool accepted = true;
  std::optional<std::string> failure;
  base::async::Task<bool> areAllRequiredPermissionsAccepted() override;
};

struct FakeErrorDisplay : ulvi::ErrorDisplayServiceInterface {
  std::vector<std::string> generic;
  std::vector<std::int64_t> api;
  void showGenericError(const std::string& kind) override;
  void showApiError(std::int64_t code) override;
};

struct FakeNetworkMetrics : ulvi::NetworkMetricsServiceInterface {
  int starts = 0;
  int stops = 0;
  void startTimers() override;
  void stopTimers() override;
};

struct FakeKioskAuth : ulvi::KioskAuthServiceInterface {
  int checks = 0;
  bool answer = true;
  std::function<void()> onCheck;  // e.g. puts the kiosk account back into the token store
  base::async::Task<bool> checkAuthentication() override;
};

struct FakeKioskLoginDialog : ulvi::KioskLoginDialogStoreInterface {
  int closes = 0;
  void setShouldCloseDialog() override;
};

struct FakePanel : ulvi::PanelControllerInterface {
  int hides = 0;
  void hidePanel() override;
};

struct FakeOneSignal : ulvi::OneSignalServiceInterface {
  std::vector<std::string> users;
  base::async::Task<void> setExternalUserId(std::string username) override;
};

struct FakeRouter : ulvi::SessionRouterInterface {
  std::vector<std::string> paths;
  std::optional<std::string> failure;
  int closes = 0;
  std::function<void()> onClose;
  void go(const std::string& path) override;
  void closeScreens() override;
};

struct FakeLanguageStore : ulvi::LanguageStoreInterface {
  std::string language = "en";
  std::string locale() const override;
};

// A platform with biometrics: by default it can check them, has a fingerprint enrolled and authenticates.
struct FakeLocalAuthentication : ulvi::LocalAuthentication {
  bool canCheck = true;
  bool deviceSupported = true;
  std::vector<std::string> enrolled{"fingerprint"};
  bool accepts = true;
  std::optional<std::string> platformFailure;  // thrown as LocalAuthenticationError by authenticate
  std::vector<std::string> reasons;
  base::async::Task<bool> canCheckBiometrics() override;
  base::async::Task<bool> isDeviceSupported() override;
  base::async::Task<std::vector<std::string>> getAvailableBiometrics() override;
  base::async::Task<bool> authenticate(std::string reason) override;
};

// ---- the fixture ----

class SessionTest : public tevra::test::SecureStorageTest {
 protected:
  SessionTest();
  ~SessionTest() override;

  void SetUp() override;
  void TearDown() override;

  // Every collaborator is a fake of this fixture; `adjust` may change them before the store is built.
  ulvi::UserStoreServices services();

  // Builds the store and lets its start-up run (the storage answers at once; no virtual time passes).
  ulvi::UserStore& makeStore(std::function<void(ulvi::UserStoreServices&)> adjust = {});

  // Puts a user (person or kiosk account) and its JWT under `url`, as a login does.
  void holdUser(const std::string& url, std::shared_ptr<User> user);
  void holdKioskUser(const std::string& url, std::shared_ptr<User> user);

  // An organization served by `url`: the open API for the open API URL, else the core server instance.
  std::shared_ptr<ulvi::ObservableOrganization> organizationOn(const std::string& url, const std::string& label);

  // Advances virtual time by `d`, running every timer on the way.
  void advance(Millis d);

  std::shared_ptr<MemoryVault> vault_;
  std::shared_ptr<ulvi::KarvoSecureStorage> storage_;
  std::shared_ptr<ulvi::TokenStore> tokenStore_;
  std::shared_ptr<ulvi::LoginHistoryStore> loginHistory_;
  bool linuxKiosk_ = false;
  base::sys::FakeClock clock_;
  base::sys::ScopedClock scopedClock_{clock_};
  ulvi::di::ServiceLocator locator_;
  ulvi::di::ScopedServiceLocator scopedLocator_{locator_};

  std::shared_ptr<ulvi::IsLoggedInUseCase> isLoggedIn_;
  std::shared_ptr<FakeSaveLoginStatusUseCase> saveLoginStatus_;
  std::shared_ptr<FakeLoginUseCase> login_;
  std::shared_ptr<FakeLoginKioskCase> loginKiosk_;
  std::shared_ptr<ulvi::ErrorStore> errorStore_;
  std::shared_ptr<FakeResetPasswordRequestUseCase> resetPassword_;
  std::shared_ptr<FakeChangePasswordUseCase> changePassword_;
  std::shared_ptr<FakeWhoAmIUseCase> whoAmI_;
  std::shared_ptr<FakeCheckCredentialsUseCase> checkCredentials_;

  std::shared_ptr<ulvi::LocalAuthentication> localAuthentication_;  // none: the platform's (never available)
  std::shared_ptr<FakeSyncers> syncers_;
  std::shared_ptr<FakeFleetStore> fleet_;
  std::shared_ptr<FakeAlertStore> alerts_;
  std::shared_ptr<FakeAlertFilterStore> alertFilters_;
  std::shared_ptr<FakeNotificationChannelStore> channels_;
  std::shared_ptr<FakeUserList> userList_ = std::make_shared<FakeUserList>();
  std::shared_ptr<FakeCustomizationStatuses> customizationStatuses_ = std::make_shared<FakeCustomizationStatuses>();
  std::shared_ptr<FakeStatisticsStore> statistics_;
  std::shared_ptr<FakeStoreReset> storeReset_;
  std::shared_ptr<FakeFleetCache> fleetCache_;
  std::shared_ptr<FakeUserActivityManager> activity_;
  std::shared_ptr<FakePermissionService> permissions_;
  std::shared_ptr<FakeErrorDisplay> errorDisplay_;
  std::shared_ptr<FakeNetworkMetrics> networkMetrics_;
  std::shared_ptr<ulvi::PopupStore> popup_;
  std::shared_ptr<FakeKioskAuth> kioskAuth_;
  std::shared_ptr<FakeKioskLoginDialog> kioskLoginDialog_;
  std::shared_ptr<FakePanel> panel_;
  std::shared_ptr<FakeOneSignal> oneSignal_;
  std::shared_ptr<FakeRouter> router_;
  std::shared_ptr<FakeLanguageStore> language_;
  std::shared_ptr<FakeImpersonateUserUseCase> impersonate_;

  std::unique_ptr<ulvi::UserStore> store_;
};

}  // namespace tevra::test::session
