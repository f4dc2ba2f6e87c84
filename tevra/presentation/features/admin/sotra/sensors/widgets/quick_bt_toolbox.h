#pragma once

// The sensor's quick Bluetooth commands (network dump, reboot, network reset) in a card that is shown only
// while the room's sensor is among the Bluetooth sightings; the live state of a command client
// (BtStatusPanel); and the sheet that lays out the network dump (IpDiagnosticView).

#include <functional>
#include <memory>
#include <string>

#include "base/async/task.h"
#include "tevra/services/discovery/discovered_sensors_store.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}
namespace tevra::services::bluetooth {
class BtClientStore;
class UlviBtCommandClient;
}  // namespace tevra::services::bluetooth

namespace tevra::admin::sotra {

struct IpdDump;

// A live box over the client's session: phase badge, bytes received, connection dot, status, error.
std::unique_ptr<Gtk::Widget> makeBtStatusPanel(std::shared_ptr<services::bluetooth::UlviBtCommandClient> client);

struct IpDiagnosticView {
  // Completes when the sheet closes.
  static base::async::Task<void> show(ui::OverlayHost& host, IpdDump dump);
};

struct QuickBtToolboxServices {
  // Defaults: the locator's SensorDiscoveryService (tracked) and BtClientStore.
  std::function<services::discovery::NearbySensorList()> bluetoothSensors;
  std::shared_ptr<services::bluetooth::BtClientStore> clients;
};
std::unique_ptr<Gtk::Widget> makeQuickBtToolbox(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                                QuickBtToolboxServices services = {});

}  // namespace tevra::admin::sotra
