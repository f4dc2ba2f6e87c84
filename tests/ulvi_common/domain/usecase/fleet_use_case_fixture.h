#pragma once

// The fleet use cases against the loopback server: the use-case fixture plus a fleet world in the service
// locator (organizations, the current one, a logged-in administrator who sees every roomset), the edition's
// source keys naming "/core" the logistic instance, "/broker" the broker and "/open" the open API, and
// builders of core organizations with their roomsets and rooms.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "tests/ulvi_common/domain/usecase/use_case_fixture.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/usecase/service_clients.h"

namespace ulvi::usecase::test {

struct TestFleet : FleetStoreInterface, CurrentOrganizationInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableOrganization>> orgs;
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  const base::rx::ObservableList<std::shared_ptr<ObservableOrganization>>& organizationList() const override {
    return orgs;
  }
  bool ulvicorePreviewModeEnabled() const override { return false; }
  std::optional<std::string> getOrganizationSource(const std::string&) const override { return std::nullopt; }
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
};

// The clients registered in the service locator under their base URLs; the configured open API is "/open"
// and the logistic one "/core".
struct LocatorClients : ServiceClients {
  std::string openUrl, logisticUrl;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> ulvicoreAt(const std::string& baseUrl) const override;
  std::shared_ptr<ulvi_api::Swagger> openapiAt(const std::string& baseUrl) const override;
  std::shared_ptr<ulvi_api::Swagger> openapi() const override { return openapiAt(openUrl); }
  std::shared_ptr<ulvi_api::SwaggerUlvicore> logistic() const override { return ulvicoreAt(logisticUrl); }
};

class FleetUseCaseTest : public UseCaseTest {
 protected:
  FleetUseCaseTest();
  ~FleetUseCaseTest() override;

  // A core-server organization served by "/core", listed by the fleet and made current.
  std::shared_ptr<ObservableOrganization> coreOrg(const std::string& label);
  // An open API organization served by "/open", listed and made current.
  std::shared_ptr<ObservableOrganization> openOrg(const std::string& label);
  // A roomset of `org` held under the organization's URL (a core Roomset or an open API record), listed in
  // its references.
  std::shared_ptr<ObservableRoomset> roomsetOf(const std::shared_ptr<ObservableOrganization>& org,
                                               const std::string& oid, const std::string& label);
  // A core room under "/core" filed in `roomset` (the organization's rooms and the roomset's references).
  std::shared_ptr<ObservableRoom> roomIn(const std::shared_ptr<ObservableOrganization>& org,
                                         const std::shared_ptr<ObservableRoomset>& roomset, const std::string& oid);
  std::shared_ptr<ulvi_api::SwaggerUlvicore> registerCoreClient(const std::string& url);

  const std::string brokerUrl = server.url("/broker");
  std::shared_ptr<TestFleet> fleet = std::make_shared<TestFleet>();
  std::shared_ptr<LocatorClients> clients = std::make_shared<LocatorClients>();

  struct World;
  std::shared_ptr<World> world_;
};

}  // namespace ulvi::usecase::test
