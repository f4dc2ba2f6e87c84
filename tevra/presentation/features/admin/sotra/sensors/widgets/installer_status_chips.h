#pragma once

// The installer's two status chips on the Sotra screens: BtDiscoveryStatusChip (the Bluetooth side of the
// sensor discovery: is a window running, how many sensors it sees, how long ago; a tap forces a window) and
// WakeHotspotChip (starts and stops the "KarvoInstaller" wake-up hotspot). The Bluetooth chip's 1 s refresh
// and its 1400 ms turn run only while it is on screen.

#include <memory>

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra {

// Null when no SensorDiscoveryService is registered (the chip takes no space). `scheduler`: none is
// Scheduler::current().
std::unique_ptr<Gtk::Widget> makeBtDiscoveryStatusChip(ulvi::di::ServiceLocator& locator,
                                                       base::async::Scheduler* scheduler = nullptr);
// Null when no WakeHotspotService is registered.
std::unique_ptr<Gtk::Widget> makeWakeHotspotChip(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::sotra
