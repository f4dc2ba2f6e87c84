/*
 * Builds the tools' callbacks over services looked up once in the locator. The callbacks hold
 * those services by shared pointer, and room, sightings, organization and time are read anew at
 * each call. A service that is not registered is no error here: the address or label callback then
 * answers nothing, and the client pool stays null.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_tool_services.h"

#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"

namespace tevra::admin::sotra {

BtToolServices BtToolServices::fromLocator(ulvi::di::ServiceLocator& locator,
                                           std::shared_ptr<ulvi::ObservableRoom> room) {
  BtToolServices s;
  auto discovery = locator.tryGet<services::discovery::SensorDiscoveryService>();
  s.btAddress = [discovery, room]() -> std::optional<std::string> {
    if (!discovery || !room) return std::nullopt;
    // Read untracked, so a caller inside a reactive computation does not come to depend on the
    // room or the sightings.
    return base::rx::untracked(
        [&] { return resolveBtAddress(room->hostname(), room->oid(), discovery->bluetoothSensors()); });
  };
  s.clients = locator.tryGet<services::bluetooth::BtClientStore>();
  s.newTickets = [] { return presentation::features::ticketing::TicketsStore::create(); };
  auto fleet = locator.tryGet<ulvi::FleetStore>();
  s.organizationLabel = [fleet]() -> std::optional<std::string> {
    if (!fleet) return std::nullopt;
    // The return type is spelled out because the returns differ in type: nullopt in one, the label
    // in the other.
    return base::rx::untracked([&]() -> std::optional<std::string> {
      auto organization = fleet->currentOrganization();
      if (!organization) return std::nullopt;
      return organization->organizationLabel();
    });
  };
  s.makeRunner = [](std::shared_ptr<services::bluetooth::UlviBtCommandClient> client) {
    return services::bluetooth::BtDiagnosticRunner::create(std::move(client));
  };
  s.now = [] { return base::sys::Clock::current().now(); };
  return s;
}

}  // namespace tevra::admin::sotra
