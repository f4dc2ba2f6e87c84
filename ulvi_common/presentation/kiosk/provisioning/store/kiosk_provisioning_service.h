#pragma once

// KioskProvisioningService: who may move this machine's kiosk account to a client organization, whether the
// kiosk still needs it (its account is in the maker's organization "karvo"), and the move itself through the
// kiosk-organization use case, which restarts the application once a server accepted it. Never throws: every
// failure is a result with success false. A lazy singleton of the service locator.

#include <memory>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/domain/usecase/base_use_case.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_params.h"
#include "ulvi_common/domain/usecase/kiosk/models/update_kiosk_default_organization_result.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class KioskProvisioningSession;

class KioskProvisioningService {
 public:
  using Result = usecase::UpdateKioskDefaultOrganizationResult;
  using UpdateUseCase = usecase::BaseUseCase<Result, usecase::UpdateKioskDefaultOrganizationParams>;

  // The maker's own organization, where a new kiosk account starts.
  static constexpr const char* kMakerOrganization = "karvo";

  KioskProvisioningService(std::shared_ptr<KioskProvisioningSession> session, std::shared_ptr<UpdateUseCase> update);

  // A person is logged in and some held record has role 5.
  bool canProvisionKiosk() const;
  // The kiosk account exists and is still in "karvo".
  bool needsProvisioning() const;
  // Moves the kiosk account to the organization labelled `targetLabel` of the fleet's list.
  base::async::Task<Result> provisionKiosk(std::string targetLabel);

 private:
  base::async::Task<Result> provision(std::string targetLabel);
  base::async::Task<void> refreshStoresAfterProvisioning();

  std::shared_ptr<KioskProvisioningSession> session_;
  std::shared_ptr<UpdateUseCase> update_;
};

// Registers the service (lazy, unless registered already) over the locator's session, fleet and use case.
void registerKioskProvisioningService(di::ServiceLocator& locator);

}  // namespace ulvi
