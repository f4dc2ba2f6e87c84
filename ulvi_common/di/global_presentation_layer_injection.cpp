#include "ulvi_common/di/global_presentation_layer_injection.h"

#include <memory>
#include <string>

#include "base/storage/box_store.h"
#include "base/storage/preferences_file.h"
#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/api/api_service_injection.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository_impl.h"
#include "ulvi_common/api/syncer/karvo_data_syncer_store_registration.h"
#include "ulvi_common/api/syncer/sp/alert/alert_syncers_registry.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/localization_and_stores_registration.h"
#include "ulvi_common/core/stores/theme_store.h"
#include "ulvi_common/data/repository/setting_repository_impl.h"
#include "ulvi_common/data/sharedpref/local_cache_boxes.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/language_and_theme_registration.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/di/production_syncers.h"
#include "ulvi_common/di/session_adapters.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/auth/interfaces/change_password_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/impersonate_user_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_kiosk_case.h"
#include "ulvi_common/domain/store/auth/interfaces/login_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/permission_service_interface.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/who_am_i_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/auth/user_store_registration.h"
#include "ulvi_common/domain/store/chat/chat_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/domain/store/login/fields_validator_store.h"
#include "ulvi_common/domain/store/login/login_history_registration.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_registration.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/bash_template_service.h"
#include "ulvi_common/services/device_info_service.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/services/login/login_services_registration.h"
#include "ulvi_common/services/organization/organization_services_registration.h"
#include "ulvi_common/services/organization/organization_stats_service.h"
#include "ulvi_common/services/permission_service.h"
#include "ulvi_common/services/tracking/event_tracking_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/null_value_error.h"

namespace ulvi::di {
namespace {

// Runs a registration function that registers `T` (and what comes with it) unless `T` is registered: a
// configuration run again after a failed start registers nothing twice.
template <class T, class Register>
void once(ServiceLocator& locator, Register&& registerAll) {
  if (!locator.isRegistered<T>()) registerAll(locator);
}

// The user store is built with the use cases registered at its first lookup; a missing one would leave a
// login flow silently without it, so the configuration fails instead.
template <class UseCase>
void require(ServiceLocator& locator, const char* name) {
  if (!locator.isRegistered<UseCase>()) {
    throw ServiceLocatorError(std::string("the user store needs ") + name + ", which is not registered");
  }
}

base::async::Task<void> registerPreferences(ServiceLocator& locator, const DependencyOptions& options) {
  auto path = options.preferencesPath.empty() ? base::storage::defaultPreferencesPath() : options.preferencesPath;
  if (!locator.isRegistered<base::storage::PreferencesFile>()) {
    locator.registerSingletonAsync<base::storage::PreferencesFile>(
        [path] { return SharedPreferenceHelper::openPreferences(path); });
  }
  if (!locator.isRegistered<SharedPreferenceHelper>()) {
    auto preferences = co_await locator.getAsync<base::storage::PreferencesFile>();
    locator.registerSingleton(std::make_shared<SharedPreferenceHelper>(std::move(preferences)));
  }
  if (!locator.isRegistered<SettingRepository>()) {
    locator.registerSingleton<SettingRepository>(
        std::make_shared<SettingRepositoryImpl>(locator.get<SharedPreferenceHelper>()));
  }
}

void registerTokenStore(ServiceLocator& locator, const DependencyOptions& options) {
  if (locator.isRegistered<TokenStore>()) return;
  auto tokenOptions = sessionTokenStoreOptions();
  tokenOptions.isLinuxKiosk = options.isLinuxKiosk;
  // The full local wipe empties the process's cache boxes (opened before the services are registered).
  if (auto boxes = locator.tryGet<base::storage::BoxStore>())
    tokenOptions.cacheBoxes = std::make_shared<BoxStoreCacheBoxes>(std::move(boxes));
  auto storage = options.secureStorage ? options.secureStorage : KarvoSecureStorage::shared();
  auto tokens = std::make_shared<TokenStore>(std::move(storage), std::move(tokenOptions));
  locator.registerSingleton(tokens);
  // Not awaited: lookups of a token wait for the load themselves.
  tokens->loadStoredJWT().detach();
}

void registerSession(ServiceLocator& locator) {
  require<LoginUseCase>(locator, "LoginUseCase");
  require<LoginKioskCase>(locator, "LoginKioskCase");
  require<ResetPasswordRequestUseCase>(locator, "ResetPasswordRequestUseCase");
  require<ChangePasswordUseCase>(locator, "ChangePasswordUseCase");
  require<WhoAmIUseCase>(locator, "WhoAmIUseCase");
  require<CheckCredentialsUseCase>(locator, "CheckCredentialsUseCase");
  require<ImpersonateUserUseCase>(locator, "ImpersonateUserUseCase");
  once<UserStore>(locator, registerUserStore);
  ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<api::AdminSessionInterface>(
      [l]() -> std::shared_ptr<api::AdminSessionInterface> {
        return std::make_shared<UserStoreAdminSession>(l->get<UserStore>());
      });
  locator.registerLazySingletonIfAbsent<ErrorDisplayServiceInterface>(
      []() -> std::shared_ptr<ErrorDisplayServiceInterface> { return std::make_shared<ErrorDisplayServiceAdapter>(); });
  locator.registerLazySingletonIfAbsent<StoreResetInterface>([l]() -> std::shared_ptr<StoreResetInterface> {
    return std::make_shared<LiveStoresReset>(l->get<FleetStore>(), l->get<AlertStore>(), l->get<StatisticsStore>());
  });
}

void registerKioskServices(ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<DeviceInfoService>([] { return std::make_shared<DeviceInfoService>(); });
  registerKioskAuthService(locator);
  once<ConnectivityMonitorService>(locator, registerConnectivityMonitorService);
}

void registerPermissionService(ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<PermissionService>(
      [] { return std::make_shared<PermissionService>(KarvoSecureStorage::shared()); });
  ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<PermissionServiceInterface>(
      [l]() -> std::shared_ptr<PermissionServiceInterface> { return l->get<PermissionService>(); });
}

void registerCustomization(ServiceLocator& locator) {
  usecase::registerCustomizationUseCases(locator);
  once<CustomizationStore>(locator, registerCustomizationStore);
  once<WifiConfigurationStore>(locator, registerWifiConfigurationStore);
}

}  // namespace

base::async::Task<void> GlobalPresentationLayerInjection::configurePresentationLayerInjection(
    ServiceLocator& locator, const DependencyOptions& options) {
  if (!KarvoApp::currentApp()) throw NullValueError("no edition is known yet (KarvoApp.currentApp is none)");
  const bool kiosk = options.isLinuxKiosk ? options.isLinuxKiosk() : KarvoApp::isLinuxKiosk();

  co_await registerPreferences(locator, options);
  // The error store, and the popup, form-error and form stores as factories.
  once<ErrorStore>(locator, registerLocalizationAndStores);
  registerTokenStore(locator, options);
  registerSession(locator);
  once<NotificationChannelStore>(locator, registerNotificationChannelStore);
  once<MessageStore>(locator, registerMessageStore);
  registerOneSignal(locator);
  once<FleetStore>(locator, registerFleetStore);
  once<AlertFilterStore>(locator, registerAlertFilterStore);
  once<AlertStore>(locator, registerAlertStore);
  once<NotificationEventsStore>(locator, registerNotificationEventsStore);
  once<AlertRepository>(locator, registerStatisticsRepositories);
  once<ULVIUserStore>(locator, registerULVIUserStore);
  // The theme and the language are chosen now, from the saved settings.
  registerLanguageAndThemeStores(locator, options.secureStorage);
  locator.get<ThemeStore>();
  locator.get<LanguageStore>();
  // Statistics of a demonstration stay as injected while the demo mode is on.
  once<StatisticsStore>(locator, [](ServiceLocator& l) {
    StatisticsStoreServices services;
    services.isDemoMode = [] { return demoModeActive; };
    registerStatisticsStore(l, services);
  });
  once<LoginHistoryStore>(locator, registerLoginHistoryStore);
  once<ImpersonationHistoryStore>(locator, registerImpersonationHistoryStore);
  locator.registerLazySingletonIfAbsent<FieldsValidatorStore>([] { return std::make_shared<FieldsValidatorStore>(); });
  if (kiosk) registerKioskServices(locator);
  registerOrganizationServices(locator);
  api::registerApiService(locator);
  // Created now: the API clients are built on it right after this step.
  locator.get<api::KarvoApiService>();
  // The organizations-with-statistics service, made once; its repository over that API service at first use.
  OrganizationStatsService::instance();
  registerPermissionService(locator);
  once<syncer::KarvoDataSyncerStore>(
      locator, [](ServiceLocator& l) { syncer::registerKarvoDataSyncerStore(l, productionSyncerFactories()); });
  once<AlertSyncersInterface>(locator, syncer::registerAlertSyncers);
  // The chat's usage events (open, close, messages, agent requests) go to the usage-event service.
  once<ChatStore>(locator, [](ServiceLocator& l) {
    ChatStore::Options options;
    options.trackUserAction = [](std::string action, std::string screen, std::string details) {
      EventTrackingService::trackUserActionStatic(std::move(action), std::move(screen), std::move(details)).detach();
    };
    registerChatStore(l, std::move(options));
  });
  once<FloatingWindowService>(locator, registerFloatingWindowService);
  once<BashTemplateService>(locator, [](ServiceLocator& l) {
    const KarvoApp* app = KarvoApp::currentApp();
    registerBashTemplateService(l, app ? app->API_pellam_url() : std::string(defaults::pellamUrl));
  });
  registerCustomization(locator);
  co_return;
}

}  // namespace ulvi::di
