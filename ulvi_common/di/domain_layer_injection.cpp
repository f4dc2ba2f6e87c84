#include "ulvi_common/di/domain_layer_injection.h"

#include <memory>

#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/api/session_api_clients.h"
#include "ulvi_common/api/syncer/sp/user/force_user_sync_use_case.h"
#include "ulvi_common/core/models/interfaces/user_access_rights_service_interface.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/di/session_adapters.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_store_session_interface.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/auth/change_password_use_case_impl.h"
#include "ulvi_common/domain/usecase/auth/impersonate_user_use_case_impl.h"
#include "ulvi_common/domain/usecase/auth/login_kiosk_case_impl.h"
#include "ulvi_common/domain/usecase/auth/login_use_case_impl.h"
#include "ulvi_common/domain/usecase/auth/who_am_i_use_case_impl.h"
#include "ulvi_common/domain/usecase/fleet_use_case_registration.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_use_case_registration.h"
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/domain/usecase/room/update_follow_up_enabled_use_case.h"
#include "ulvi_common/domain/usecase/statistics/fetch_statistics_use_case.h"
#include "ulvi_common/domain/usecase/user/user_use_case_registration.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::di {
namespace {

// The running edition's Pellam API and hubs (which the test-server switch points at a local server); the
// built-in ones while no edition is loaded.
PivarEndpoints configuredPivarEndpoints() {
  PivarEndpoints endpoints;
  if (const KarvoApp* app = KarvoApp::currentApp()) {
    endpoints.pellamUrl = app->API_pellam_url();
    endpoints.openapiHubUrl = app->API_openapi_url();
    endpoints.brokerHubUrl = app->API_ulvicoreBrokerEu_url();
  }
  return endpoints;
}

template <class T, class Impl>
void lazy(ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<T>([]() -> std::shared_ptr<T> { return std::make_shared<Impl>(); });
}

// The session's use cases, in the order the user store's table names them. Their clients are looked up at
// each call, so a rebuild of the API clients is seen at once.
void registerSessionUseCases(ServiceLocator& locator) {
  ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<ApiClientsInterface>([l]() -> std::shared_ptr<ApiClientsInterface> {
    return std::make_shared<api::SessionApiClients>(l->get<api::KarvoApiService>());
  });
  locator.registerLazySingletonIfAbsent<LoginApiClientsInterface>([l]() -> std::shared_ptr<LoginApiClientsInterface> {
    return std::make_shared<api::LoginApiClients>(l->get<api::KarvoApiService>());
  });
  locator.registerLazySingletonIfAbsent<LoginUseCase>([l]() -> std::shared_ptr<LoginUseCase> {
    return std::make_shared<LoginUseCaseImpl>(l->get<LoginApiClientsInterface>(), l->get<TokenStore>(),
                                              l->get<SharedPreferenceHelper>());
  });
  lazy<WhoAmIUseCase, WhoAmIUseCaseImpl>(locator);
  locator.registerLazySingletonIfAbsent<ForceUserSyncUseCaseInterface>(
      []() -> std::shared_ptr<ForceUserSyncUseCaseInterface> {
        return std::make_shared<syncer::ForceUserSyncUseCase>();
      });
  locator.registerLazySingletonIfAbsent<usecase::FetchOrganizationsForAdminUseCase>(
      [l] { return std::make_shared<usecase::FetchOrganizationsForAdminUseCase>(l->get<ApiClientsInterface>()); });
  locator.registerLazySingletonIfAbsent<syncer::FetchOrganizationsForAdminInterface>(
      [l]() -> std::shared_ptr<syncer::FetchOrganizationsForAdminInterface> {
        return std::make_shared<AdminOrganizationsFetch>(l->get<usecase::FetchOrganizationsForAdminUseCase>());
      });
  locator.registerLazySingletonIfAbsent<ImpersonateUserUseCase>([l]() -> std::shared_ptr<ImpersonateUserUseCase> {
    return std::make_shared<ImpersonateUserUseCaseImpl>(l->get<ApiClientsInterface>());
  });
  if (!locator.isRegistered<FetchStatisticsUseCase>()) registerFetchStatisticsUseCase(locator);
  locator.registerLazySingletonIfAbsent<LoginKioskCase>([l]() -> std::shared_ptr<LoginKioskCase> {
    return std::make_shared<LoginKioskCaseImpl>(l->get<LoginApiClientsInterface>(), l->get<TokenStore>(),
                                                l->get<SharedPreferenceHelper>());
  });
}

}  // namespace

base::async::Task<void> DomainLayerInjection::configureDomainLayerInjection(ServiceLocator& locator) {
  // The organization records filter their roomsets through this rule.
  locator.registerLazySingletonIfAbsent<UserAccessRightsServiceInterface>(
      [] { return std::make_shared<UserAccessRightsServiceImpl>(); });
  registerSessionUseCases(locator);
  // Credential checks, password resets, invitations and the user administration.
  usecase::registerUserUseCases(locator);
  // Rooms, roomsets, the event video and the sensor preview.
  usecase::registerFleetUseCases(locator);
  lazy<ChangePasswordUseCase, ChangePasswordUseCaseImpl>(locator);
  lazy<usecase::UpdateDetectionSettingsUseCase, usecase::UpdateDetectionSettingsUseCase>(locator);
  // The rooms' switches (fall, bed exit, long absence, no return) look it up under its interface.
  locator.registerLazySingletonIfAbsent<UpdateDetectionSettingsUseCaseInterface>(
      [l = &locator]() -> std::shared_ptr<UpdateDetectionSettingsUseCaseInterface> {
        return l->get<usecase::UpdateDetectionSettingsUseCase>();
      });
  lazy<usecase::UpdateFollowUpEnabledUseCase, usecase::UpdateFollowUpEnabledUseCase>(locator);
  // The room's follow-up switch looks it up under its interface too: without it the switch did nothing.
  locator.registerLazySingletonIfAbsent<UpdateFollowUpEnabledUseCaseInterface>(
      [l = &locator]() -> std::shared_ptr<UpdateFollowUpEnabledUseCaseInterface> {
        return l->get<usecase::UpdateFollowUpEnabledUseCase>();
      });
  lazy<usecase::UpdateDetectionScheduleUseCase, usecase::UpdateDetectionScheduleUseCase>(locator);
  lazy<usecase::TakeInChargeAlertUseCase, usecase::TakeInChargeAlertUseCase>(locator);
  lazy<usecase::SnoozeAlertUseCase, usecase::SnoozeAlertUseCase>(locator);
  lazy<usecase::UnsnoozeAlertUseCase, usecase::UnsnoozeAlertUseCase>(locator);
  usecase::registerNotificationChannelUseCases(locator);
  ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<usecase::UpdateKioskDefaultOrganizationUseCase>([l] {
    usecase::UpdateKioskDefaultOrganizationUseCase::Services services;
    services.clients = l->get<ApiClientsInterface>();
    services.tokens = l->get<TokenStore>();
    services.terminator = std::make_shared<usecase::OrderlyApplicationTerminator>();
    services.fleet = l->tryGet<FleetStoreSessionInterface>();
    return std::make_shared<usecase::UpdateKioskDefaultOrganizationUseCase>(std::move(services));
  });
  if (!locator.isRegistered<PivarService>()) registerPivarService(locator, configuredPivarEndpoints());
  co_return;
}

}  // namespace ulvi::di
