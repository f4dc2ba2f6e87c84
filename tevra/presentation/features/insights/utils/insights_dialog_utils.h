#pragma once

// The insights area's openings of its sliding panels: the event video dialog of an alert held by the caller
// (barrier "SensorDetails") or known only by an identifier, and a room's details (the one opening shared with
// the kiosk page): the alert filter saved, the room current and its last 30 days filtered while the panel is
// open, both put back when it closes, however it closes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/room_details_dialog_body.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}

namespace tevra::insights {

class InsightsDialogUtils {
 public:
  // The event video dialog of `alert` in the sliding panel over the window `context` is in.
  static void showSensorDetailsHalfScreen(Gtk::Widget& context, const AlertItemModel& item,
                                          std::shared_ptr<ulvi::ObservableAlert> alert,
                                          video::EventVideoDialogOptions options = {});
  // Looks the identifier up on the edition's servers (`candidates` none: videoCandidates of the running
  // edition; `lookup` none: the locator's GetVideoUrlUseCase) and opens the dialog of what answered; else a
  // red snack bar "Unable to load video <id> from any API" while `context` is still there.
  static base::async::Task<void> showVideoDialogFromId(
      Gtk::Widget& context, std::string id, std::optional<std::string> organizationLabel,
      std::optional<std::vector<video::VideoCandidate>> candidates = {}, video::VideoLookup lookup = {},
      video::EventVideoDialogOptions options = {});
};

// How a room's details are opened: the rights asked first (none: allowed), the dialog's form, its barrier.
struct RoomDetailsForm {
  std::function<base::async::Task<bool>()> checkRights{};
  kiosk::details::RoomDetailsDialogOptions options{};
  // While the dialog is open the shared alert filter shows the room's last 30 days (and is restored after).
  // Off for a page whose own figures follow that filter: they would reload twice behind the dialog.
  bool scopeAlertsToRoom = true;
};
// Summary shown, spoken texts hidden, barrier "RoomDetails".
RoomDetailsForm insightsRoomDetailsForm();
// The statistics table's: the insights form, the page's filter left as it is.
RoomDetailsForm statisticsRoomDetailsForm();
// The kiosk page's: summary shown, spoken texts hidden, barrier "SensorDetails", after `checkRights`.
RoomDetailsForm kioskRoomDetailsForm(std::function<base::async::Task<bool>()> checkRights);

base::async::Task<void> openRoomDetails(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                        RoomDetailsForm form);

// The room of the current organization labelled `label`, in the insights form; nothing when none matches.
void openInsightsRoomDetailsByLabel(Gtk::Widget& context, const std::string& label);

// The editor of a notification channel (an existing one), installed by the application; none: nothing.
using NotificationChannelOpener =
    std::function<base::async::Task<std::optional<bool>>(ui::OverlayHost& host, video::ChannelPtr channel)>;
void setNotificationChannelOpener(NotificationChannelOpener opener);
// Opens it over `context`'s window and refreshes the channel store when it closes with true.
void openNotificationChannel(Gtk::Widget& context, video::ChannelPtr channel);

}  // namespace tevra::insights
