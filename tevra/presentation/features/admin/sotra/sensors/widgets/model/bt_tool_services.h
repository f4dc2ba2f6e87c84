#pragma once

// What the Bluetooth diagnostic and logs tools use of the application: the room's sensor among the
// Bluetooth sightings, the pool of command clients, a fresh ticketing store per ticket, the current
// organization's label and the clock. Tests replace any of them.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ulvi {
class ObservableRoom;
}
namespace ulvi::di {
class ServiceLocator;
}
namespace tevra::services::bluetooth {
class BtClientStore;
class BtDiagnosticRunner;
class UlviBtCommandClient;
}  // namespace tevra::services::bluetooth
namespace tevra::presentation::features::ticketing {
class TicketsStore;
}

namespace tevra::admin::sotra {

struct BtToolServices {
  // The sensor's Bluetooth address for the room now (not tracked), none when not in range.
  std::function<std::optional<std::string>()> btAddress;
  std::shared_ptr<services::bluetooth::BtClientStore> clients;
  std::function<std::shared_ptr<presentation::features::ticketing::TicketsStore>()> newTickets;
  std::function<std::optional<std::string>()> organizationLabel;
  std::function<std::shared_ptr<services::bluetooth::BtDiagnosticRunner>(
      std::shared_ptr<services::bluetooth::UlviBtCommandClient>)>
      makeRunner;
  std::function<std::chrono::system_clock::time_point()> now;

  // Over the locator's discovery service, link pool and fleet store; the configured servers' hosts.
  static BtToolServices fromLocator(ulvi::di::ServiceLocator& locator, std::shared_ptr<ulvi::ObservableRoom> room);
};

}  // namespace tevra::admin::sotra
