#pragma once

// The maker administrator's part of the kiosk provisioning page: who is connected, the search field, the
// organization cards (a tap selects one) and the provision button, which asks `onProvision`.

#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulvi {

class KioskProvisioningStore;

std::unique_ptr<Gtk::Widget> makeKioskOrganizationSelectionView(KioskProvisioningStore& store,
                                                                std::function<void()> onProvision);

}  // namespace ulvi
