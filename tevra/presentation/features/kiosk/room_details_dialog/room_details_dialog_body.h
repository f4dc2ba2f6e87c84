#pragma once

// RoomDetailsDialogBody: the full-height dialog that shows and edits one room: the header, then, scrolling,
// the care-unit editor, the spoken-text card (when asked), the organization's messages about the room (with
// a current organization), the room's event summary (when asked) and its detection settings; the dialog's
// own message banner lies above it all.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class CurrentOrganizationInterface;
class ObservableNotificationChannel;
class ObservableRoom;
class PopupStore;
namespace usecase {
class MoveRoomToRoomsetUseCase;
}
}  // namespace ulvi
namespace tevra::admin::care_units {
class EditRoomDialogStore;
}

namespace tevra::kiosk::details {

class RoomSensorSwitch;
using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// What the dialog works with; fromLocator fills in what is not given.
struct RoomDetailsServices {
  std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet{};
  // Tracked read of the channels; none: the notification channel store's.
  std::function<std::vector<std::shared_ptr<ulvi::ObservableNotificationChannel>>()> channels{};
  std::shared_ptr<admin::care_units::EditRoomDialogStore> editRoom{};
  std::shared_ptr<ulvi::usecase::MoveRoomToRoomsetUseCase> moveRoom{};
  // The room details store's switch (SensorSwitchOf); none: a switch of the dialog's own.
  std::shared_ptr<RoomSensorSwitch> sensorSwitch{};
  // The dialog's banner; none: a new one from the service locator.
  std::shared_ptr<ulvi::PopupStore> popup{};
  std::function<bool()> isKarvoAdmin{};

  RoomDetailsServices withLocatorDefaults() const;
};

struct RoomDetailsDialogOptions {
  bool showSummary = true;
  bool showSpokenTexts = false;
  RoomDetailsServices services{};
  std::function<void()> onClose{};
  // Opens the sensor administration panel of the room (after the dialog closed); none: nothing offered.
  std::function<void(const RoomPtr&)> openSensorAdmin{};
  // The detection settings (AlertsConfigurationWidget); none: a placeholder ("roomDetectionSettings").
  std::function<std::unique_ptr<Gtk::Widget>(RoomPtr, ulvi::PopupStore&)> detectionSettings{};
  // None: the room summary section and the room notifications section.
  std::function<std::unique_ptr<Gtk::Widget>(RoomPtr)> summary{};
  std::function<std::unique_ptr<Gtk::Widget>(RoomPtr)> notifications{};
  // The width that picks the layout; none: the window's.
  std::function<double()> width{};
  // Where the sensor confirmation opens; none: the host the dialog is in.
  ui::OverlayHost* host = nullptr;
  // The sliding panel's barrier label: "SensorDetails" from the kiosk page, "RoomDetails" from the insights area.
  std::string barrierLabel = "SensorDetails";
};

// Keys: "roomDetailsDialogBody", "roomDetailsContent", the header's, "editableCareUnitDropdown" and its
// parts, "spokenTextCard", "spokenTextToggle", "spokenTextDescription", the fields' ("spokenTextField:en"
// ...), "roomDetailsNotifications", "roomDetailsSummary", "roomDetectionSettings".
std::unique_ptr<Gtk::Widget> makeRoomDetailsDialogBody(RoomPtr room, RoomDetailsDialogOptions options);

// The room details as a slide-in dialog on `host` (the options' barrier); ends when it closed, however.
base::async::Task<void> showRoomDetailsDialog(ui::OverlayHost& host, RoomPtr room, RoomDetailsDialogOptions options);

}  // namespace tevra::kiosk::details
