#pragma once

// RoomDetailDialogHeader: the bar of the room details dialog: the room's name with its in-place rename, the
// sensor switch (always through the confirmation RoomSensorActivationDialog), the sensor administration
// for the maker's administrators, and the close buttons.

#include <functional>
#include <memory>
#include <optional>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
class PopupStore;
}  // namespace ulvi
namespace tevra::admin::care_units {
class EditRoomDialogStore;
}

namespace tevra::kiosk::details {

class RoomSensorSwitch;

struct RoomDetailHeaderOptions {
  std::shared_ptr<admin::care_units::EditRoomDialogStore> editRoom{};
  std::shared_ptr<RoomSensorSwitch> sensorSwitch{};
  std::shared_ptr<ulvi::PopupStore> popup{};
  std::function<bool()> isKarvoAdmin{};  // tracked
  std::function<void()> onClose{};
  std::function<void()> openSensorAdmin{};
  // Where the confirmation opens; none: the host the header is in.
  ui::OverlayHost* host = nullptr;
  bool narrow = false;  // under 1000 wide: a back button and a power icon only
};

// Keys: "roomDetailHeader", "room_details_close_button" (narrow), "roomDetailName" (the clickable name),
// "roomDetailNameText", "roomDetailNameField", "roomDetailNameSave", "roomDetailNameCancel",
// "roomDetailSensorButton", "roomDetailSettingsButton", "roomDetailCloseButton".
std::unique_ptr<Gtk::Widget> makeRoomDetailDialogHeader(std::shared_ptr<ulvi::ObservableRoom> room,
                                                        RoomDetailHeaderOptions options);

// RoomSensorActivationDialog on `host`: true after a successful switch, false after a failure (its message
// in `popup`) or Cancel, none when it was closed otherwise. Keys: "sensorActivationTitle",
// "sensorActivationDescription", "sensorActivationCancel", "sensorActivationConfirm", "sensorActivationProgress".
base::async::Task<std::optional<bool>> showRoomSensorActivationDialog(ui::OverlayHost& host,
                                                                      std::shared_ptr<RoomSensorSwitch> sensorSwitch,
                                                                      std::shared_ptr<ulvi::PopupStore> popup,
                                                                      std::shared_ptr<ulvi::ObservableRoom> room);

}  // namespace tevra::kiosk::details
