#pragma once

// How the kiosk view opens a room's follow-up: after the rights check and the admin refusal, either as a
// floating window (while one is open already) or as the follow-up dialog, starting the room's preview
// first when its follow-up is on. The grid's eye button calls openRoomFollowUp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"

namespace ui {
class OverlayHost;
}
namespace ulvi {
class ObservableRoom;
class FloatingWindowService;
}  // namespace ulvi

namespace tevra::kiosk::follow_up {

class SensorStore;
class MultiFollowUpStore;
class FollowUpStore;

struct FollowUpFlow {
  SensorStore* sensor = nullptr;
  MultiFollowUpStore* multi = nullptr;
  FollowUpStore* followUp = nullptr;
  ulvi::FloatingWindowService* windows = nullptr;
  // SmartPatternLoginService.checkRights; none: allowed.
  std::function<base::async::Task<bool>()> checkRights{};
  // The current user has the admin role: refused with a red snack bar "follow_up.access_denied".
  std::function<bool()> isAdmin{};
  // Multiple follow-up is offered (a current organization is set).
  std::function<bool()> multiAvailable{};
  // The room of that oid as the grid now shows it; none: the room tapped is kept. A personal login in between
  // loads the fleet again, whose rooms then replace the one tapped: while the grid shows no room of that oid the
  // follow-up waits for it (kRoomReturnLimit at most, then opens nothing).
  std::function<std::shared_ptr<ulvi::ObservableRoom>(const std::string& oid)> currentRoom{};
  // Opens the room's details (after the dialog closed).
  std::function<void(const std::shared_ptr<ulvi::ObservableRoom>&)> onViewRoomDetails{};

  // The stores and the floating windows of the service locator.
  static FollowUpFlow fromLocator();
};

// How long the follow-up waits for the grid to show the room again after a personal login.
inline constexpr base::async::Millis kRoomReturnLimit{30'000};

// The room of `oid` as `currentRoom` (the grid) shows it. A personal login empties the fleet and loads it anew:
// until its first answer is merged the grid shows no room, and the one tapped is no longer the store's, so
// whatever is switched on it reaches no card. Waits for the grid to show the room again; none when it has not
// within kRoomReturnLimit.
base::async::Task<std::shared_ptr<ulvi::ObservableRoom>> roomAsShown(
    std::string oid, std::function<std::shared_ptr<ulvi::ObservableRoom>(const std::string&)> currentRoom,
    base::async::Scheduler& scheduler);

base::async::Task<void> openRoomFollowUp(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                         FollowUpFlow flow);

// Moves the room's follow-up into a floating window: stops the single-room preview, watches the room and
// opens its window, titled with the care unit's and the room's labels. Nothing for a room without oid.
void detachFollowUp(const std::shared_ptr<ulvi::ObservableRoom>& room, const FollowUpFlow& flow);

// The kiosk view's start, with a current organization: the remembered window places, the saved selection among
// `rooms` (the rooms the view shows), and one floating window per watched room, titled with its label or oid.
base::async::Task<void> restoreFloatingFollowUps(FollowUpFlow flow,
                                                 std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms);
// The kiosk view's end: the floating windows close and the rooms are unwatched, the saved selection kept for
// the next start.
void closeFloatingFollowUps(const FollowUpFlow& flow);

}  // namespace tevra::kiosk::follow_up
