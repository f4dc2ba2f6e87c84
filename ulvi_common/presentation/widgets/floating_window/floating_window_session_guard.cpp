/*
 * Links the floating windows to the user session and to the list of watched rooms. The guard's
 * reaction keeps references to the session and the window service, and the follow-up pointer, so
 * all of these must outlive the guard.
 */
#include "ulvi_common/presentation/widgets/floating_window/floating_window_session_guard.h"

#include "base/rx/reaction.h"
#include "ulvi_common/core/models/interfaces/user_store_interface.h"
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"
#include "ulvi_common/presentation/widgets/floating_window/multi_follow_up_store_interface.h"

namespace ulvi {

FloatingWindowSessionGuard::FloatingWindowSessionGuard(const UserStoreInterface& session,
                                                       FloatingWindowService& windows,
                                                       MultiFollowUpStoreInterface* followUp) {
  // No session at creation: no window can belong to one, but nothing is forgotten either.
  if (!(session.isLoggedIn() && !session.isKioskLoggedIn())) windows.closeAll();
  disposer_ = base::rx::reaction([&session] { return session.isLoggedIn() && !session.isKioskLoggedIn(); },
                                 [&windows, followUp](bool userSession) {
                                   if (userSession) return;
                                   windows.closeAll();
                                   // The windows are already closed at this point. Passing true
                                   // empties the saved list as well, so the rooms do not come back
                                   // in the next session.
                                   if (followUp) followUp->unwatchAll(true);
                                 },
                                 {.name = "FloatingWindowSessionGuard"});
}

void showWatchedRoomWindows(const MultiFollowUpStoreInterface& followUp, FloatingWindowService& windows) {
  // The loop runs over a returned copy, so changes to the watched rooms caused by opening a window
  // do not disturb it.
  for (const auto& room : followUp.watchedRooms()) {
    if (windows.isOpen(room.identifier)) {
      windows.bringToFront(room.identifier);
    } else {
      windows.open(room.identifier, room.label.empty() ? room.identifier : room.label);
    }
  }
}

}  // namespace ulvi
