/*
 * Opens a room's follow-up in a coroutine that may wait for the rights, for the grid to show the
 * room again and for the dialog to close. It ends either in a floating window through
 * detachFollowUp or in the dialog, which can itself hand over to detachFollowUp. The flow is
 * copied into the coroutines but carries raw pointers, so the stores have to outlive an open
 * follow-up. Restoring and closing the floating windows bracket the kiosk view's life.
 */
#include "tevra/presentation/features/kiosk/follow_up/follow_up_flow.h"

#include "base/async/completer.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/kiosk/follow_up/room_follow_up_dialog.h"
#include "tevra/presentation/features/kiosk/follow_up/store/follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/sensor_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk::follow_up {

using base::async::Task;
using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// The reaction and the timer compete for one completer, and whichever completes it first decides
// the result: the room, or null after kRoomReturnLimit. Both handles are held in locals for the
// length of the wait.
Task<RoomPtr> roomAsShown(std::string oid, std::function<RoomPtr(const std::string&)> currentRoom,
                          base::async::Scheduler& scheduler) {
  if (auto shown = currentRoom(oid)) co_return shown;
  base::async::Completer<RoomPtr> found;
  // Completed from the loop, not inside the reaction's batch: the dialog opens after it.
  auto back = base::rx::when([&] { return currentRoom(oid) != nullptr; },
                             [&] {
                               // Read inside the effect and carried by value, so the posted task
                               // delivers this room whatever the grid shows by then.
                               RoomPtr room = currentRoom(oid);
                               scheduler.post([found, room]() mutable { found.tryComplete(room); }).detach();
                             });
  auto limit = scheduler.after(kRoomReturnLimit, [found]() mutable { found.tryComplete(nullptr); });
  auto waited = found.future();
  RoomPtr room = co_await waited;
  co_return room;
}

// Fills in only the stores and the windows. The callbacks stay empty for the caller to set;
// without checkRights opening is allowed, without multiAvailable only the dialog is offered.
FollowUpFlow FollowUpFlow::fromLocator() {
  auto& locator = ulvi::di::ServiceLocator::current();
  FollowUpFlow flow;
  // Singletons: they live until the process ends.
  flow.sensor = locator.get<SensorStore>().get();
  flow.multi = locator.get<MultiFollowUpStore>().get();
  flow.followUp = locator.get<FollowUpStore>().get();
  flow.windows = locator.tryGet<ulvi::FloatingWindowService>().get();
  return flow;
}

void detachFollowUp(const std::shared_ptr<ulvi::ObservableRoom>& room, const FollowUpFlow& flow) {
  const auto oid = room ? room->oid() : std::nullopt;
  if (!oid || oid->empty()) return;
  flow.sensor->StopGettingImage().detach();
  // Watched before the window opens, because the window's content is looked up by oid among the
  // watched rooms and is none for a room not found there.
  flow.multi->watch(room);
  if (flow.windows) flow.windows->open(*oid, followUpRoomTitle(*room));
}

Task<void> openRoomFollowUp(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room, FollowUpFlow flow) {
  if (!room) co_return;
  if (flow.checkRights) {
    auto rights = flow.checkRights();
    const bool allowed = co_await rights;
    // The host is the window's root overlay; it lives as long as the window.
    if (!allowed) co_return;
  }
  // What the dialog switches must be the room the card shows, or the card would not follow it.
  if (const auto oid = room->oid(); oid && flow.currentRoom) {
    auto shown = roomAsShown(*oid, flow.currentRoom, host.scheduler());
    room = co_await shown;
    if (!room) {
      ulvi::Logger::instance().ui("Follow-up: room " + *oid + " is no longer shown, nothing opened");
      co_return;
    }
  }
  // Asked after the rights and the wait, so the answer concerns the user logged in by then.
  if (flow.isAdmin && flow.isAdmin()) {
    host.showSnackBar("follow_up.access_denied", ui::SnackBarKind::error);
    co_return;
  }
  // Includes the test for `windows`, so the code that depends on `multi` can use the pointer
  // directly.
  const bool multi = flow.multiAvailable && flow.multiAvailable() && flow.windows;
  if (multi && flow.windows->hasAny()) {
    // While one floating window is open, every further follow-up opens as another one.
    detachFollowUp(room, flow);
    co_return;
  }
  if (room->followup_enabled()) flow.sensor->startGettingImage(room);
  FollowUpDialogServices services{.host = &host, .sensor = flow.sensor, .multi = flow.multi, .followUp = flow.followUp};
  std::function<void()> onDetach;
  // Stays empty when floating windows are not available. The flow is captured by value, so the
  // callback does not depend on this coroutine's frame.
  if (multi) onDetach = [room, flow] { detachFollowUp(room, flow); };
  auto details = flow.onViewRoomDetails;
  auto shown = showRoomFollowUpDialog(
      room, services,
      [room, details] {
        if (details) details(room);
      },
      onDetach);
  co_await shown;
}

Task<void> restoreFloatingFollowUps(FollowUpFlow flow, std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms) {
  // Loaded before the first window opens, so the remembered places are there in time. Without a
  // window service the selection is still restored, only no windows open.
  if (flow.windows) flow.windows->loadGeometry();
  auto restored = flow.multi->restore(std::move(rooms));
  co_await restored;
  if (!flow.windows) co_return;
  for (const auto& oid : flow.multi->watchedOids()) {
    const auto room = flow.multi->watchedRoom(oid);
    const auto label = room ? room->label() : std::nullopt;
    flow.windows->open(oid, label ? *label : oid);
  }
}

void closeFloatingFollowUps(const FollowUpFlow& flow) {
  if (flow.windows) flow.windows->closeAll();
  // `false` keeps the saved selection, which restoreFloatingFollowUps brings back at the next
  // start.
  flow.multi->unwatchAll(false);
}

}  // namespace tevra::kiosk::follow_up
