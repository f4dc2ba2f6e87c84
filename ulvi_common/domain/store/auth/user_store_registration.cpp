#include "ulvi_common/domain/store/auth/user_store_registration.h"

#include <memory>

#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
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
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/usecase/auth/is_logged_in_use_case.h"
#include "ulvi_common/domain/usecase/auth/save_login_status_use_case.h"
#include "ulvi_common/security/karvo_secure_storage.h"

namespace ulvi {
namespace {

template <class T>
std::shared_ptr<T> optional(di::ServiceLocator& locator) {
  return locator.tryGet<T>();
}

// Resolved in the locator on first use, not now: see Collaborator.
template <class T>
Collaborator<T> onFirstUse(di::ServiceLocator& locator) {
  return Collaborator<T>::resolvedBy([&locator] { return locator.tryGet<T>(); },
                                     [&locator] { return locator.isRegistered<T>(); });
}

}  // namespace

void registerUserStore(di::ServiceLocator& locator) {
  locator.registerLazySingleton<IsLoggedInUseCase>(
      [&locator] { return std::make_shared<IsLoggedInUseCase>(locator.get<TokenStore>()); });
  locator.registerLazySingleton<SaveLoginStatusUseCase>(
      [&locator] { return std::make_shared<SaveLoginStatusUseCase>(locator.get<SharedPreferenceHelper>()); });
  locator.registerLazySingleton<UserStore>([&locator] {
    UserStoreServices services;
    services.tokenStore = locator.get<TokenStore>();
    // The process's secure storage unless one is registered.
    services.secureStorage = optional<KarvoSecureStorage>(locator);
    services.loginHistory = onFirstUse<LoginHistoryStore>(locator);
    services.syncers = onFirstUse<KarvoDataSyncerStoreInterface>(locator);
    services.fleetStore = onFirstUse<FleetStoreSessionInterface>(locator);
    services.alertStore = onFirstUse<AlertStoreSessionInterface>(locator);
    services.alertFilterStore = onFirstUse<AlertFilterStoreSessionInterface>(locator);
    services.notificationChannelStore = onFirstUse<NotificationChannelStoreSessionInterface>(locator);
    services.userList = onFirstUse<UserListStoreSessionInterface>(locator);
    services.customizationStatuses = onFirstUse<CustomizationStatusesSessionInterface>(locator);
    services.statisticsStore = onFirstUse<StatisticsStoreSessionInterface>(locator);
    services.storeReset = onFirstUse<StoreResetInterface>(locator);
    services.fleetCache = onFirstUse<FleetCacheManagerInterface>(locator);
    services.activityManager = onFirstUse<UserActivityManagerInterface>(locator);
    services.permissions = onFirstUse<PermissionServiceInterface>(locator);
    services.errorDisplay = onFirstUse<ErrorDisplayServiceInterface>(locator);
    services.networkMetrics = onFirstUse<NetworkMetricsServiceInterface>(locator);
    services.popupStore = onFirstUse<PopupStore>(locator);
    services.kioskAuth = onFirstUse<KioskAuthServiceInterface>(locator);
    services.kioskLoginDialog = onFirstUse<KioskLoginDialogStoreInterface>(locator);
    services.panel = onFirstUse<PanelControllerInterface>(locator);
    services.oneSignal = onFirstUse<OneSignalServiceInterface>(locator);
    services.router = onFirstUse<SessionRouterInterface>(locator);
    services.languageStore = onFirstUse<LanguageStoreInterface>(locator);
    services.impersonateUserUseCase = onFirstUse<ImpersonateUserUseCase>(locator);
    return std::make_shared<UserStore>(locator.get<IsLoggedInUseCase>(), locator.get<SaveLoginStatusUseCase>(),
                                       optional<LoginUseCase>(locator), optional<LoginKioskCase>(locator),
                                       optional<ErrorStore>(locator), optional<ResetPasswordRequestUseCase>(locator),
                                       optional<ChangePasswordUseCase>(locator), optional<WhoAmIUseCase>(locator),
                                       optional<CheckCredentialsUseCase>(locator), std::move(services));
  });
  locator.registerLazySingleton<UserStoreInterface>(
      [&locator]() -> std::shared_ptr<UserStoreInterface> { return locator.get<UserStore>(); });
}

TokenStore::Options sessionTokenStoreOptions() {
  TokenStore::Options options;
  options.identify = [](const User& user) { return HeldUserIdentity{user.username(), user.oid()}; };
  return options;
}

}  // namespace ulvi
