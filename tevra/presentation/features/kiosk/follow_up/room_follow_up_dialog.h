#pragma once

// The follow-up dialog of one room (header with the time of the last frame, the live preview and the
// buttons) and the activation dialog that switches the room's follow-up on or off.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk::follow_up {

class SensorStore;
class MultiFollowUpStore;
class FollowUpStore;

// What the dialogs use; the stores outlive every dialog.
struct FollowUpDialogServices {
  ui::OverlayHost* host = nullptr;  // where the activation dialog opens
  SensorStore* sensor = nullptr;
  MultiFollowUpStore* multi = nullptr;
  FollowUpStore* followUp = nullptr;
};

struct RoomFollowUpDialogOptions {
  std::function<void()> onViewRoomDetails{};
  // None: no detach button.
  std::function<void()> onDetach{};
  // Closes the dialog (the close button, the cross of narrow screens).
  std::function<void()> onClose{};
  // Below 600 wide: a full page with the cross in the header and the buttons stacked at the bottom.
  bool narrow = false;
};

// RoomFollowUpDialog; when it goes, the single-room preview stops.
std::unique_ptr<Gtk::Widget> makeRoomFollowUpDialog(std::shared_ptr<ulvi::ObservableRoom> room,
                                                    FollowUpDialogServices services, RoomFollowUpDialogOptions options);

// Opens the dialog centred on `services.host` (barrier "FollowUpDialog") and ends when it closed. The two
// actions close the dialog first.
base::async::Task<void> showRoomFollowUpDialog(std::shared_ptr<ulvi::ObservableRoom> room,
                                               FollowUpDialogServices services, std::function<void()> onViewRoomDetails,
                                               std::function<void()> onDetach = {});

// FollowUpStore.showFollowUpActivationDialog: true after a successful switch, false after Cancel, none when
// it was dismissed otherwise.
base::async::Task<std::optional<bool>> showFollowUpActivationDialog(ui::OverlayHost& host, FollowUpStore& store,
                                                                    bool targetEnabled, std::function<void()> onSuccess,
                                                                    std::shared_ptr<ulvi::ObservableRoom> room);

// The care unit's label and the room's label joined by " / " (a missing label is empty).
std::string followUpRoomTitle(const ulvi::ObservableRoom& room);
// The local time of `date` as "HH:MM:SS"; empty without a date.
std::string followUpTimeText(const std::optional<std::chrono::system_clock::time_point>& date);

}  // namespace tevra::kiosk::follow_up
