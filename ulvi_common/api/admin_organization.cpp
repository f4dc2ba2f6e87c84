#include "ulvi_common/api/admin_organization.h"

#include "ulvi_common/api/admin_session_interface.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::api {

std::optional<std::string> adminOrganizationLabel() {
  auto& locator = di::ServiceLocator::current();
  if (!locator.isRegistered<AdminSessionInterface>() || !locator.isRegistered<CurrentOrganizationInterface>()) {
    return std::nullopt;
  }
  const auto session = locator.get<AdminSessionInterface>();
  if (!session || !session->isKarvoAdmin()) return std::nullopt;
  const auto fleet = locator.get<CurrentOrganizationInterface>();
  const auto organization = fleet ? fleet->currentOrganization() : nullptr;
  if (!organization) return std::nullopt;
  const std::string label = organization->organizationLabel();
  if (label.empty() || label == session->userOrgLabel()) return std::nullopt;
  return label;
}

}  // namespace ulvi::api
