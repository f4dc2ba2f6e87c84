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

void registerUserUseCases(di::ServiceLocator& locator) {
  registerIfAbsent<CheckCredentialsUseCase, CheckCredentialsUseCaseImpl>(locator);
  registerIfAbsent<ResetPasswordProxyInterface, ResetPasswordProxy>(locator);
  locator.registerLazySingletonIfAbsent<ResetPasswordRequestUseCase>(
      [&locator]() -> std::shared_ptr<ResetPasswordRequestUseCase> {
        ResetPasswordRequestUseCaseImpl::Deps deps;
        deps.logisticOffline = [&locator] { return logisticMarkedOffline(locator); };
        return std::make_shared<ResetPasswordRequestUseCaseImpl>(std::move(deps));
      });
  registerIfAbsent<SendInvitationUsecase, SendInvitationUsecase>(locator);
  registerIfAbsent<CheckInvitationUsecase, CheckInvitationUsecase>(locator);
  registerIfAbsent<AcceptInvitationUsecase, AcceptInvitationUsecase>(locator);
  registerIfAbsent<CheckResetPasswordUsecase, CheckResetPasswordUsecase>(locator);
  registerIfAbsent<ResetPasswordExecUsecase, ResetPasswordExecUsecase>(locator);
  registerIfAbsent<UpdateUserUseCase, UpdateUserUseCase>(locator);
  registerIfAbsent<DeleteUserUseCase, DeleteUserUseCase>(locator);
  registerIfAbsent<UpdateUserRightsUseCase, UpdateUserRightsUseCase>(locator);
}

}  // namespace ulvi::usecase
