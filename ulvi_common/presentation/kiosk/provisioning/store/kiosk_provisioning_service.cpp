#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/kiosk/update_kiosk_default_organization_use_case.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

using Result = KioskProvisioningService::Result;

const char* const kLog = "KioskProvisioningService: ";

}  // namespace

KioskProvisioningService::KioskProvisioningService(std::shared_ptr<KioskProvisioningSession> session,
                                                   std::shared_ptr<UpdateUseCase> update)
    : session_(std::move(session)), update_(std::move(update)) {
  if (!session_) throw std::invalid_argument("KioskProvisioningService needs the session");
}

bool KioskProvisioningService::canProvisionKiosk() const {
  return base::rx::untracked([&] { return session_->isLoggedIn() && session_->isKarvoAdmin(); });
}

bool KioskProvisioningService::needsProvisioning() const {
  const auto kiosk = base::rx::untracked([&] { return session_->kioskUser(); });
  return kiosk && kiosk->organizationLabel() == std::optional<std::string>(kMakerOrganization);
}

base::async::Task<Result> KioskProvisioningService::provisionKiosk(std::string targetLabel) {
  try {
    co_return co_await provision(std::move(targetLabel));
  } catch (const std::exception& e) {
    Logger::instance().userError(std::string(kLog) + "Error during provisioning", e);
    co_return Result::failure(std::string("Error during provisioning: ") + e.what());
  }
}

base::async::Task<Result> KioskProvisioningService::provision(std::string targetLabel) {
  if (!canProvisionKiosk()) co_return Result::failure("Access denied: Only Karvo administrators can provision kiosks");
  if (!needsProvisioning()) co_return Result::failure("This kiosk is already provisioned to a client organization");
  const auto kiosk = base::rx::untracked([&] { return session_->kioskUser(); });
  if (!kiosk) co_return Result::failure("Unable to retrieve kiosk user for instance primary");
  std::string kioskName;
  if (kiosk->email() && !kiosk->email()->empty()) {
    kioskName = *kiosk->email();
  } else if (kiosk->username() && !kiosk->username()->empty()) {
    kioskName = *kiosk->username();
  } else {
    co_return Result::failure("Unable to retrieve kiosk username");
  }
  const auto admin = base::rx::untracked([&] { return session_->user(); });
  if (!admin || !admin->jwt()) co_return Result::failure("Unable to retrieve administrator JWT");

  std::shared_ptr<ObservableOrganization> target;
  for (const auto& organization : base::rx::untracked([&] { return session_->organizations(); })) {
    if (organization && base::rx::untracked([&] { return organization->organizationLabel(); }) == targetLabel) {
      target = organization;
      break;
    }
  }
  if (!target) throw std::runtime_error("Target organization not found");
  if (!update_) throw std::runtime_error("No kiosk organization use case");

  Logger::instance().user(std::string(kLog) + "Provisioning kiosk " + kioskName + " to organization " + targetLabel);
  usecase::UpdateKioskDefaultOrganizationParams params;
  params.kioskEmail = kioskName;
  params.kioskOid = kiosk->oid();
  params.organizationLabel = targetLabel;
  auto result = co_await update_->execute(std::move(params));
  if (result.success) {
    Logger::instance().user(std::string(kLog) + "Successfully provisioned kiosk to " + targetLabel);
    kiosk->withOrganizationLabel(targetLabel);
    co_await refreshStoresAfterProvisioning();
  }
  co_return result;
}

base::async::Task<void> KioskProvisioningService::refreshStoresAfterProvisioning() {
  try {
    co_await session_->waitForOrganizations();
    const auto kiosk = base::rx::untracked([&] { return session_->kioskUser(); });
    if (!kiosk || !kiosk->organizationLabel()) co_return;
    const std::string label = *kiosk->organizationLabel();
    for (const auto& organization : base::rx::untracked([&] { return session_->organizations(); })) {
      if (organization && base::rx::untracked([&] { return organization->organizationLabel(); }) == label) {
        session_->setCurrentOrganization(organization);
        co_return;
      }
    }
    Logger::instance().user(std::string(kLog) + "Organization " + label + " not found in current list");
  } catch (const std::exception& e) {
    Logger::instance().userError(std::string(kLog) + "Error refreshing stores", e);
  }
}

void registerKioskProvisioningService(di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<KioskProvisioningService>([l = &locator] {
    return std::make_shared<KioskProvisioningService>(makeLocatorProvisioningSession(*l),
                                                      l->tryGet<usecase::UpdateKioskDefaultOrganizationUseCase>());
  });
}

}  // namespace ulvi
