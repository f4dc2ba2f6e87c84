#pragma once

// KioskVolumeControl: the drawer's volume row (icon, "Volume", the percentage, a chevron) that opens into a
// slider. Keys: "kiosk_volume_row", "kiosk_volume_value", "kiosk_volume_slider".

#include <memory>

#include "ulvi_common/presentation/navDrawer/store/kiosk_volume_model.h"

namespace Gtk {
class Widget;
}

namespace ulvi {

// Starts the detection at once (not awaited).
std::unique_ptr<Gtk::Widget> makeKioskVolumeControl(KioskVolumeModel::Options options);
// Over a model the caller made (tests).
std::unique_ptr<Gtk::Widget> makeKioskVolumeControl(std::shared_ptr<KioskVolumeModel> model);

}  // namespace ulvi
