/*
 * Runs the start-up registration against a test locator and checks what it leaves there: the kind
 * of each service, when it is built, which interfaces share one object, and what a repeated or
 * failed run does. The fixture supplies an edition, an in-memory secure storage and a preferences
 * file in the test directory. Configuration is asynchronous, so it is driven to its end before the
 * locator is examined. Lookups change the state under test, because a lazy service is built by its
 * first one. The language store goes on working after the configuration and has to finish before a
 * locator is dropped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/async/glib_scheduler.h"
#include "base/storage/box_store.h"
#include "base/storage/preferences_file.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/api/api_client_factory.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store.h"
#include "ulvi_common/api/syncer/sse/onboarding_project_event_bus.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/interfaces/room_context_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/form_error_store.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/core/stores/theme_store.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/repository/setting_repository.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/data_layer_injection.h"
#include "ulvi_common/di/dependency_options.h"
#include "ulvi_common/di/global_presentation_layer_injection.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/karvo_data_syncer_store_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/auth/is_logged_in_use_case.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/domain/usecase/room/update_follow_up_enabled_use_case.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/domain/usecase/sensor/get_preview_use_case.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/domain/usecase/user/force_user_sync_use_case_interface.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/reset_password_use_cases.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/services/bash_template_service.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/login/badge_login_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/login/smart_card_service.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/services/organization/organization_stats_service.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/services/permission_service.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/version/version_check_service.h"
#include "ulvi_common/utils/null_value_error.h"

namespace ulvi::di {
namespace {

using Kind = ServiceLocator::Kind;

// How the start-up registration is meant to leave a type: made during the configuration ("now"), built on
// its first lookup ("lazy"), a new object per lookup ("factory"), or made asynchronously ("async").
enum class Expect { now, lazy, factory, async, processInstance };

// Used only in failure messages. The switch has no default, so a compiler that warns about
// unhandled enumerators points here when one is added.
const char* name(Expect e) {
  switch (e) {
    case Expect::now:
      return "now";
    case Expect::lazy:
      return "lazy";
    case Expect::factory:
      return "factory";
    case Expect::async:
      return "async";
    case Expect::processInstance:
      return "process instance";
  }
  return "?";
}

// Hides the service type behind two functions so that rows for different types fit in one table.
// Both are evaluated when called, so a row shows the locator's state at the time of the check and
// not at the time the row was made.
struct Row {
  // A label for messages only. It need not be the C++ name: the preferences file appears as
  // "preferences store", and an interface may appear under the name of its use case.
  std::string type;
  Expect expected;
  std::function<Kind()> kind;
  std::function<bool()> created;
};

// The type is given explicitly and lives on only inside the two lambdas. They hold the locator by
// reference, so it has to outlive the rows.
template <class T>
Row row(ServiceLocator& locator, std::string type, Expect expected) {
  return {std::move(type), expected, [&locator] { return locator.kindOf<T>(); },
          [&locator] { return locator.isCreated<T>(); }};
}

// What a row's expectation means in the locator.
bool matches(const Row& r) {
  switch (r.expected) {
    case Expect::now:
      // Only asks that the object exists, whatever its kind: a ready-made singleton passes, and so
      // does a lazy one that the configuration has already looked up.
      return r.created();
    case Expect::lazy:
      // Both halves are needed. The kind alone would also accept a lazy service that some start-up
      // step built too early.
      return r.kind() == Kind::lazySingleton && !r.created();
    case Expect::factory:
      // A factory has no single object that could have been created, so the kind is all there is
      // to check.
      return r.kind() == Kind::factory;
    case Expect::async:
      // Being created shows that the asynchronous making has finished, not just that it was
      // registered.
      return r.kind() == Kind::asyncSingleton && r.created();
    case Expect::processInstance:
      // Compares the kind only. The object belongs to the process, and the test does not ask who
      // made it or when.
      return r.kind() == Kind::singleton;
  }
  // Reached only by a value outside the enumerators, which then counts as a mismatch.
  return false;
}

class ConfigureDependenciesTest : public api::test::ApiTest {
 protected:
  // The storage is made once per test, so repeated configurations in one test share it. An edition
  // must be running before the configuration, which otherwise throws; one test below takes it away
  // to show that.
  void SetUp() override {
    ApiTest::SetUp();
    storage_ = memoryStorage();
    runEdition("tevra");
  }

  // Builds new options on each call, but with the same preferences path and the same storage, so
  // two configurations in one test see the same machine. Only the kiosk answer varies.
  DependencyOptions machine(bool kiosk = false) {
    DependencyOptions o;
    o.isLinuxKiosk = [kiosk] { return kiosk; };
    o.preferencesPath = dir() / "shared_preferences.json";
    o.secureStorage = storage_;
    return o;
  }
  // Drives the task to its end and lets its exception through, so a test can wrap this call in a
  // throw check.
  void configure(bool kiosk = false) { run(configureDependencies(locator, machine(kiosk))); }
  // The language store's start-up choice runs on after the configuration: let it end before the store goes.
  void settle(ServiceLocator& l) {
    // A test may have configured nothing, or failed before this store was made. Looking it up
    // without this check could fail or build it during tear-down.
    if (!l.isCreated<LanguageStore>()) return;
    auto language = l.get<LanguageStore>();
    // Pumps the manual scheduler until the store reports that it is ready; nothing else would
    // advance its pending work at this point.
    tevra::test::pumpManual(scheduler_, [&] { return language->isInitialized(); });
  }
  // Settling comes first because it needs the scheduler and the locator, which are inherited,
  // while the base fixture is still up.
  void TearDown() override {
    settle(locator);
    ApiTest::TearDown();
  }

  std::shared_ptr<KarvoSecureStorage> storage_;
};

TEST_F(ConfigureDependenciesTest, RegistersEachTypeWithItsKind) {
  configure();
  // The table only asks about kinds and creation and makes no lookup. A get() before the check
  // could build other services too, as UserStore does with its use cases, and their rows would
  // then no longer count as lazy.
  ServiceLocator& l = locator;
  // A use case may have two rows, one for the class and one for its interface, since each is a
  // registration of its own. To cover a new service, add a row with the moment at which it should
  // come into being. The order of the rows has no effect.
  const std::vector<Row> rows{
      // the domain layer
      row<LoginUseCase>(l, "LoginUseCase", Expect::lazy),
      row<CheckCredentialsUseCase>(l, "CheckCredentialsUseCase", Expect::lazy),
      row<WhoAmIUseCase>(l, "WhoAmIUseCase", Expect::lazy),
      row<ForceUserSyncUseCaseInterface>(l, "ForceUserSyncUseCase", Expect::lazy),
      row<usecase::FetchOrganizationsForAdminUseCase>(l, "FetchOrganizationsForAdminUseCase", Expect::lazy),
      row<ImpersonateUserUseCase>(l, "ImpersonateUserUseCase", Expect::lazy),
      row<FetchStatisticsUseCase>(l, "FetchStatisticsUseCase", Expect::lazy),
      row<LoginKioskCase>(l, "LoginKioskCase", Expect::lazy),
      row<IsLoggedInUseCase>(l, "IsLoggedInUseCase", Expect::lazy),
      row<SaveLoginStatusUseCase>(l, "SaveLoginStatusUseCase", Expect::lazy),
      row<usecase::ResetPasswordExecUsecase>(l, "ResetPasswordExecUsecase", Expect::lazy),
      row<ResetPasswordRequestUseCase>(l, "ResetPasswordRequestUseCase", Expect::lazy),
      row<usecase::CheckResetPasswordUsecase>(l, "CheckResetPasswordUsecase", Expect::lazy),
      row<usecase::SendInvitationUsecase>(l, "SendInvitationUsecase", Expect::lazy),
      row<usecase::AcceptInvitationUsecase>(l, "AcceptInvitationUsecase", Expect::lazy),
      row<usecase::CheckInvitationUsecase>(l, "CheckInvitationUsecase", Expect::lazy),
      row<usecase::CreateRoomSetUseCase>(l, "CreateRoomSetUseCase", Expect::lazy),
      row<usecase::DeleteRoomSetUseCase>(l, "DeleteRoomSetUseCase", Expect::lazy),
      row<usecase::MoveRoomToRoomsetUseCase>(l, "MoveRoomToRoomsetUseCase", Expect::lazy),
      row<usecase::UpdateRoomsetUseCase>(l, "UpdateRoomsetUseCase", Expect::lazy),
      row<usecase::UpdateRoomUseCase>(l, "UpdateRoomUseCase", Expect::lazy),
      row<ChangePasswordUseCase>(l, "ChangePasswordUseCase", Expect::lazy),
      row<usecase::UpdateDetectionSettingsUseCase>(l, "UpdateDetectionSettingsUseCase", Expect::lazy),
      row<UpdateDetectionSettingsUseCaseInterface>(l, "UpdateDetectionSettingsUseCaseInterface", Expect::lazy),
      row<usecase::UpdateFollowUpEnabledUseCase>(l, "UpdateFollowUpEnabledUseCase", Expect::lazy),
      row<UpdateFollowUpEnabledUseCaseInterface>(l, "UpdateFollowUpEnabledUseCaseInterface", Expect::lazy),
      row<usecase::UpdateDetectionScheduleUseCase>(l, "UpdateDetectionScheduleUseCase", Expect::lazy),
      row<GetPreviewUseCaseInterface>(l, "GetPreviewUseCase", Expect::lazy),
      row<usecase::TakeInChargeAlertUseCase>(l, "TakeInChargeAlertUseCase", Expect::lazy),
      row<usecase::SnoozeAlertUseCase>(l, "SnoozeAlertUseCase", Expect::lazy),
      row<usecase::UnsnoozeAlertUseCase>(l, "UnsnoozeAlertUseCase", Expect::lazy),
      row<usecase::GetVideoUrlUseCase>(l, "GetVideoUrlUseCase", Expect::lazy),
      row<usecase::CreateNotificationChannelUseCase>(l, "CreateNotificationChannelUseCase", Expect::lazy),
      row<usecase::UpdateNotificationChannelUseCase>(l, "UpdateNotificationChannelUseCase", Expect::lazy),
      row<usecase::DeleteNotificationChannelUseCase>(l, "DeleteNotificationChannelUseCase", Expect::lazy),
      row<usecase::UpdateUserRightsUseCase>(l, "UpdateUserRightsUseCase", Expect::lazy),
      row<usecase::UpdateUserUseCase>(l, "UpdateUserUseCase", Expect::lazy),
      row<usecase::DeleteUserUseCase>(l, "DeleteUserUseCase", Expect::lazy),
      row<usecase::UpdateKioskDefaultOrganizationUseCase>(l, "UpdateKioskDefaultOrganizationUseCase", Expect::lazy),
      row<PivarService>(l, "PivarService", Expect::lazy),
      // the global presentation layer
      row<base::storage::PreferencesFile>(l, "preferences store", Expect::async),
      row<SharedPreferenceHelper>(l, "SharedPreferenceHelper", Expect::now),
      row<SettingRepository>(l, "SettingRepository", Expect::now),
      row<ErrorStore>(l, "ErrorStore", Expect::lazy),
      row<PopupStore>(l, "PopupStore", Expect::factory),
      row<FormErrorStore>(l, "FormErrorStore", Expect::factory),
      row<FormStore>(l, "FormStore", Expect::factory),
      row<TokenStore>(l, "TokenStore", Expect::now),
      row<UserStore>(l, "UserStore", Expect::lazy),
      row<NotificationChannelStore>(l, "NotificationChannelStore", Expect::lazy),
      row<MessageStore>(l, "MessageStore", Expect::lazy),
      row<OneSignalStore>(l, "OneSignalStore", Expect::lazy),
      row<FleetStore>(l, "FleetStore", Expect::lazy),
      row<AlertFilterStore>(l, "AlertFilterStore", Expect::lazy),
      row<AlertStore>(l, "AlertStore", Expect::lazy),
      row<NotificationEventsStore>(l, "NotificationEventsStore", Expect::lazy),
      row<AlertRepository>(l, "AlertRepository", Expect::lazy),
      row<ULVIUserStore>(l, "ULVIUserStore", Expect::lazy),
      row<ThemeStore>(l, "ThemeStore", Expect::now),
      row<LanguageStore>(l, "LanguageStore", Expect::now),
      row<StatisticsStore>(l, "StatisticsStore", Expect::lazy),
      row<StatisticsRepository>(l, "StatisticsRepository", Expect::lazy),
      row<LoginHistoryStore>(l, "LoginHistoryStore", Expect::lazy),
      row<ImpersonationHistoryStore>(l, "ImpersonationHistoryStore", Expect::lazy),
      row<FieldsValidatorStore>(l, "FieldsValidatorStore", Expect::lazy),
      row<OrganizationAnalyticsService>(l, "OrganizationAnalyticsService", Expect::lazy),
      row<EventLoadingManager>(l, "EventLoadingManager", Expect::lazy),
      row<LazyStatisticsLoader>(l, "LazyStatisticsLoader", Expect::lazy),
      row<api::ApiClientFactory>(l, "ApiClientFactory", Expect::now),
      row<api::KarvoApiService>(l, "KarvoApiService", Expect::now),
      row<PermissionService>(l, "PermissionService", Expect::lazy),
      row<syncer::KarvoDataSyncerStore>(l, "KarvoDataSyncerStore", Expect::lazy),
      row<StockFleetHydrator>(l, "StockFleetHydrator", Expect::lazy),
      row<FloatingWindowService>(l, "FloatingWindowService", Expect::lazy),
      row<BashTemplateService>(l, "BashTemplateService", Expect::lazy),
      row<usecase::GetCustomizationsUseCase>(l, "GetCustomizationsUseCase", Expect::lazy),
      row<CustomizationStore>(l, "CustomizationStore", Expect::lazy),
      row<WifiConfigurationStore>(l, "WifiConfigurationStore", Expect::lazy),
      // the start-up services
      row<VersionCheckService>(l, "VersionCheckService", Expect::lazy),
      row<KioskRoomsetConfigService>(l, "KioskRoomsetConfigService", Expect::lazy),
      row<SmartCardService>(l, "SmartCardService", Expect::processInstance),
      row<BadgeLoginService>(l, "BadgeLoginService", Expect::lazy),
      row<sse::RelaySessionEventBus>(l, "RelaySessionEventBus", Expect::lazy),
      row<sse::OnboardingProjectEventBus>(l, "OnboardingProjectEventBus", Expect::lazy),
  };
  // Uses a non-fatal check, so one run lists each row that does not match and not just the first.
  for (const auto& r : rows) {
    // The kind is cast to int because a scoped enumeration has no stream output of its own. The
    // message shows kind and creation state together, since either can be the half that failed.
    EXPECT_TRUE(matches(r)) << r.type << " is not registered as " << name(r.expected) << " (kind "
                            << static_cast<int>(r.kind()) << ", created " << r.created() << ")";
  }
}

TEST_F(ConfigureDependenciesTest, NeedsAnEditionBeforeTheGlobalStores) {
  // Takes away the edition that the fixture started, leaving the state of a process that has none.
  KarvoApp::resetForTesting();
  // The static configureDependencies() takes no locator argument. This guard makes it work on the
  // test's locator for the rest of the scope.
  ScopedServiceLocator scoped(locator);
  // The specific error type matters: it tells the absent edition apart from a service that was
  // looked up before it was registered.
  EXPECT_THROW(run(ServiceLocator::configureDependencies()), NullValueError);
  EXPECT_FALSE(locator.isRegistered<SharedPreferenceHelper>());
  EXPECT_FALSE(locator.isRegistered<TokenStore>());
  // The same locator is used again after the failure, so this also shows that the failed attempt
  // left nothing that blocks a proper start.
  runEdition("tevra");
  EXPECT_NO_THROW(configure());
}

TEST_F(ConfigureDependenciesTest, KioskServicesAreRegisteredOnlyOnAKioskMachine) {
  for (bool kiosk : {false, true}) {
    SCOPED_TRACE(kiosk ? "kiosk" : "desktop");
    // A new locator for each pass. With a shared one, whatever the first pass registered would
    // still be there in the second.
    ServiceLocator machineLocator;
    run(configureDependencies(machineLocator, machine(kiosk)));
    // The tear-down settles only the fixture's own locator. This one goes at the end of the pass,
    // so its language store has to finish here.
    settle(machineLocator);
    // Comparing with the flag checks both directions at once: registered on the kiosk, absent on
    // the desktop.
    EXPECT_EQ(machineLocator.isRegistered<DeviceInfoService>(), kiosk);
    EXPECT_EQ(machineLocator.isRegistered<KioskAuthService>(), kiosk);
    // The interface is registered separately from the class, so it has to be absent on a desktop
    // as well.
    EXPECT_EQ(machineLocator.isRegistered<KioskAuthServiceInterface>(), kiosk);
    EXPECT_EQ(machineLocator.isRegistered<ConnectivityMonitorService>(), kiosk);
  }
}

TEST_F(ConfigureDependenciesTest, UserStoreIsBuiltAtItsFirstLookupWithEverySessionUseCase) {
  configure();
  // Confirms the starting point. Without these two checks, the creation checks below would also
  // pass if the configuration had built everything up front.
  EXPECT_FALSE(locator.isCreated<UserStore>());
  EXPECT_FALSE(locator.isCreated<LoginUseCase>());
  auto store = locator.get<UserStore>();
  // The two lookups return pointers of different types. The store's pointer is cast to the
  // interface before comparing, because a base part of an object can have another address than the
  // object itself.
  EXPECT_EQ(locator.get<UserStoreInterface>().get(), static_cast<UserStoreInterface*>(store.get()));
  // None of these eight use cases is looked up by the test itself, so finding them created shows
  // that building the store pulled them in.
  EXPECT_TRUE(locator.isCreated<IsLoggedInUseCase>());
  EXPECT_TRUE(locator.isCreated<SaveLoginStatusUseCase>());
  EXPECT_TRUE(locator.isCreated<LoginUseCase>());
  EXPECT_TRUE(locator.isCreated<LoginKioskCase>());
  EXPECT_TRUE(locator.isCreated<ResetPasswordRequestUseCase>());
  EXPECT_TRUE(locator.isCreated<ChangePasswordUseCase>());
  EXPECT_TRUE(locator.isCreated<WhoAmIUseCase>());
  EXPECT_TRUE(locator.isCreated<CheckCredentialsUseCase>());
}

TEST_F(ConfigureDependenciesTest, StoresAreOneInstanceUnderEveryInterfaceAndFactoriesGiveNewOnes) {
  configure();
  // Both objects are alive while they are compared, so two equal addresses could only mean that
  // the factory gave out the same object twice.
  EXPECT_NE(locator.get<PopupStore>(), locator.get<PopupStore>());
  EXPECT_NE(locator.get<FormStore>(), locator.get<FormStore>());

  auto fleet = locator.get<FleetStore>();
  EXPECT_EQ(locator.get<FleetStore>(), fleet);
  // Code that knows only an interface must reach the same fleet state as code that uses the class.
  // A second object behind one of these four interfaces would keep its own current organization
  // and drift apart from the first.
  EXPECT_EQ(locator.get<FleetStoreSessionInterface>().get(), static_cast<FleetStoreSessionInterface*>(fleet.get()));
  EXPECT_EQ(locator.get<RoomContextInterface>().get(), static_cast<RoomContextInterface*>(fleet.get()));
  EXPECT_EQ(locator.get<CurrentOrganizationInterface>().get(), static_cast<CurrentOrganizationInterface*>(fleet.get()));
  EXPECT_EQ(locator.get<FleetStoreInterface>().get(), static_cast<FleetStoreInterface*>(fleet.get()));

  auto syncers = locator.get<syncer::KarvoDataSyncerStore>();
  EXPECT_EQ(locator.get<KarvoDataSyncerStoreInterface>().get(),
            static_cast<KarvoDataSyncerStoreInterface*>(syncers.get()));
  // The syncer store answers to two interfaces, and each is compared with the object from the
  // class lookup, not with the other interface.
  EXPECT_EQ(locator.get<SyncerScopeSwitchInterface>().get(), static_cast<SyncerScopeSwitchInterface*>(syncers.get()));
  auto alerts = locator.get<AlertStore>();
  EXPECT_EQ(locator.get<AlertStoreSwitchInterface>().get(), static_cast<AlertStoreSwitchInterface*>(alerts.get()));
  auto channels = locator.get<NotificationChannelStore>();
  EXPECT_EQ(locator.get<NotificationChannelStoreSwitchInterface>().get(),
            static_cast<NotificationChannelStoreSwitchInterface*>(channels.get()));
  auto users = locator.get<ULVIUserStore>();
  EXPECT_EQ(locator.get<UserListSwitchInterface>().get(), static_cast<UserListSwitchInterface*>(users.get()));

  // For these two only the presence is checked; which class stands behind them is left open.
  EXPECT_NE(locator.get<ErrorDisplayServiceInterface>(), nullptr);
  EXPECT_NE(locator.get<api::AdminSessionInterface>(), nullptr);
}

TEST_F(ConfigureDependenciesTest, TheFullLocalWipeEmptiesTheProcesssCacheBoxes) {
  // The box store is opened before the services are registered, as the start-up does.
  auto boxes = std::make_shared<base::storage::BoxStore>(dir() / "boxes.sqlite");
  // Opening the box here matters as much as filling it, since the wipe clears only boxes that are
  // open.
  boxes->openBox("fleet_cache_box").put("tilleuls", base::json::Json{{"rooms", 30}});
  // The value is an empty array, but it is still an entry under a key, so a size of zero
  // afterwards shows that the box was emptied.
  boxes->openBox("alert_cache_box").put("tilleuls", base::json::Json::array());
  // Registered ahead of the configuration so that the token store's wipe reaches this very store
  // and not another one.
  locator.registerSingleton(boxes);
  configure();
  // Goes through the token store as the configuration wired it. No cache boxes are handed over by
  // the test, so the check covers the wiring and not only the wipe.
  run(locator.get<TokenStore>()->logout());
  EXPECT_EQ(boxes->openBox("fleet_cache_box").size(), 0u);
  EXPECT_EQ(boxes->openBox("alert_cache_box").size(), 0u);
}

TEST_F(ConfigureDependenciesTest, ARunAgainAfterAFailedStartKeepsWhatItMadeAndFillsTheRest) {
  // The presentation layer alone: the user store's use cases are missing, so the configuration fails before
  // registering the store.
  run(DataLayerInjection::configureDataLayerInjection(locator));
  // The data layer alone is not enough: the user store needs use cases from the domain layer,
  // which has not been registered in this test.
  EXPECT_THROW(run(GlobalPresentationLayerInjection::configurePresentationLayerInjection(locator, machine())),
               ServiceLocatorError);
  // The step that failed leaves no half-made registration, so the next run can register the store
  // normally.
  EXPECT_FALSE(locator.isRegistered<UserStore>());
  // Token store and preferences were made before the failure. Keeping shared pointers to them
  // holds the objects alive, so an equal address later means the same object and not a new one at
  // a reused address.
  auto tokens = locator.get<TokenStore>();
  auto preferences = locator.get<SharedPreferenceHelper>();

  // The full configuration now runs over the partly filled locator: it adds what is absent and
  // leaves the two earlier objects in place.
  configure();
  EXPECT_EQ(locator.get<TokenStore>(), tokens);
  EXPECT_EQ(locator.get<SharedPreferenceHelper>(), preferences);
  // These come from the completed run and serve as the reference for the third one. The fleet
  // store is lazy, so this lookup is also what builds it.
  auto api = locator.get<api::KarvoApiService>();
  auto fleet = locator.get<FleetStore>();

  configure();  // nothing is registered twice
  EXPECT_EQ(locator.get<TokenStore>(), tokens);
  EXPECT_EQ(locator.get<api::KarvoApiService>(), api);
  EXPECT_EQ(locator.get<FleetStore>(), fleet);
  // A factory gives a new object per lookup, so there is no identity to compare; its kind shows
  // that the registration is intact.
  EXPECT_EQ(locator.kindOf<PopupStore>(), Kind::factory);
}

TEST_F(ConfigureDependenciesTest, AMakerAdministratorInAnotherOrganizationNamesItOnRequests) {
  // Declared before the scheduler and therefore destroyed after it, so the server is still there
  // while the loop is taken down.
  tevra::test::FakeServer server;
  server.route("GET", "/user", tevra::test::Reply::json("{\"data\":[]}"));
  env_.set("API_ulvicoreLogistic_url", server.baseUrl());
  // The fixture already started an edition before the URL was set. Starting it again after setting
  // the variable makes the logistic client talk to the fake server.
  runEdition("tevra");
  // The request goes over a real connection, which the manual scheduler cannot wait for. From here
  // on, the tasks of this test run on the GLib loop and are driven with driveGlib() in place of
  // run().
  base::async::GlibScheduler glib;
  base::async::ScopedScheduler onGlib(glib);
  tevra::test::driveGlib(configureDependencies(locator, machine()));

  auto tokens = locator.get<TokenStore>();
  // The account's own organization is "karvo", while the current organization chosen below is
  // "care-north". The header is expected to carry the second, so the two must differ for the check
  // to mean anything.
  base::json::Json admin{{"username", "admin@karvo"},
                         {"email", "admin@karvo"},
                         {"role", 5},
                         {"organizationLabel", "karvo"},
                         {"oid", "oid-admin"}};
  // User and JWT are stored under the fake server's base URL, because the token store keeps both
  // per server and the URL has to match exactly.
  tokens->setUser(server.baseUrl(), std::make_shared<User>(User::fromJson(admin)));
  tokens->setUserJWT(server.baseUrl(), "user-jwt");
  auto organization = std::make_shared<ObservableOrganization>();
  organization->setOrganizationLabel("care-north");
  // Setting the organization on the fleet store is enough: the API service was made during the
  // configuration and still sends the new value, so it is not fixed at that time.
  locator.get<FleetStore>()->setCurrentOrganization(organization);

  auto api = locator.get<api::KarvoApiService>();
  // Fatal on purpose, as the next line dereferences the client.
  ASSERT_NE(api->logistic(), nullptr);
  auto users = tevra::test::driveGlib(api->logistic()->userGet());
  EXPECT_EQ(users.statusCode(), 200);
  // Looks at the request as the server received it, so it covers the whole way from the stores to
  // the wire. at(0) throws if no request arrived, which fails the test too.
  EXPECT_EQ(server.requestsTo("/user").at(0).headers.get("X-Karvo-Admin-Org"), "care-north");
  // Ends the clients while the loop and the server they use still exist.
  api->disposeClients();
  // What started on this loop ends before the loop goes: the process's secure storage the fleet store opened,
  // and the language store's start-up choice.
  tevra::test::driveGlib(KarvoSecureStorage::instance().init());
  auto language = locator.get<LanguageStore>();
  // Once this holds, the settling in the tear-down finds the store ready and has nothing to pump.
  // Otherwise the manual scheduler would be waiting for work that was started on the GLib loop.
  EXPECT_TRUE(tevra::test::pumpGlib([&] { return language->isInitialized(); }));
}

}  // namespace
}  // namespace ulvi::di
