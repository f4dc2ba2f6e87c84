#include "ulvi_common/domain/usecase/user/user_use_case_registration.h"

#include <memory>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_proxy_interface.h"
#include "ulvi_common/domain/usecase/auth/reset_password_request_use_case_impl.h"
#include "ulvi_common/domain/usecase/user/check_credentials_use_case_impl.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/domain/usecase/user/reset_password_proxy.h"
#include "ulvi_common/domain/usecase/user/reset_password_use_cases.h"
#include "ulvi_common/domain/usecase/user/user_use_cases.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi::usecase {

namespace {

template <class Interface, class Impl>
void registerIfAbsent(di::ServiceLocator& locator, const AccountServersSource& servers) {
  locator.registerLazySingletonIfAbsent<Interface>(
      [servers]() -> std::shared_ptr<Interface> { return std::make_shared<Impl>(servers); });
}

template <class Interface, class Impl>
void registerIfAbsent(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<Interface>(
      []() -> std::shared_ptr<Interface> { return std::make_shared<Impl>(); });
}

// Whether the network metrics' alive checks marked the logistic instance not accessible (no status: online).
bool logisticMarkedOffline(di::ServiceLocator& locator) {
  auto metrics = locator.tryGet<NetworkMetricsService>();
  const KarvoApp* app = KarvoApp::currentApp();
  if (!metrics || !app) return false;
  auto status = metrics->healthStatusFor(app->API_ulvicoreLogistic_url());
  return status && !status->isAccessible;
}

}  // namespace

void registerUserUseCases(di::ServiceLocator& locator, AccountServersSource servers) {
  registerIfAbsent<CheckCredentialsUseCase, CheckCredentialsUseCaseImpl>(locator, servers);
  registerIfAbsent<ResetPasswordProxyInterface, ResetPasswordProxy>(locator);
  locator.registerLazySingletonIfAbsent<ResetPasswordRequestUseCase>(
      [&locator]() -> std::shared_ptr<ResetPasswordRequestUseCase> {
        ResetPasswordRequestUseCaseImpl::Deps deps;
        deps.logisticOffline = [&locator] { return logisticMarkedOffline(locator); };
        return std::make_shared<ResetPasswordRequestUseCaseImpl>(std::move(deps));
      });
  locator.registerLazySingletonIfAbsent<SendInvitationUsecase>(
      [servers] { return std::make_shared<SendInvitationUsecase>(nullptr, servers); });
  registerIfAbsent<CheckInvitationUsecase, CheckInvitationUsecase>(locator, servers);
  registerIfAbsent<AcceptInvitationUsecase, AcceptInvitationUsecase>(locator, servers);
  registerIfAbsent<CheckResetPasswordUsecase, CheckResetPasswordUsecase>(locator, servers);
  registerIfAbsent<ResetPasswordExecUsecase, ResetPasswordExecUsecase>(locator, servers);
  locator.registerLazySingletonIfAbsent<UpdateUserUseCase>(
      [servers] { return std::make_shared<UpdateUserUseCase>(nullptr, servers); });
  locator.registerLazySingletonIfAbsent<DeleteUserUseCase>(
      [servers] { return std::make_shared<DeleteUserUseCase>(nullptr, nullptr, servers); });
  registerIfAbsent<UpdateUserRightsUseCase, UpdateUserRightsUseCase>(locator);
}

}  // namespace ulvi::usecase
