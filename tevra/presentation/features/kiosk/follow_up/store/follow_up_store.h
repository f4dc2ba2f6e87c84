#pragma once

// The "switching" flag of the follow-up activation dialog, and the switch itself: while it runs the dialog's
// buttons are disabled and a second confirmation does nothing.
#include <functional>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"

namespace tevra::kiosk::follow_up {

class FollowUpStore {
 public:
  // Switches the room's follow-up to the other state; true on success. None: the room's own action.
  using Toggle = std::function<base::async::Task<bool>(RoomPtr)>;

  explicit FollowUpStore(Toggle toggle = {});

  bool isFollowUpSwitching() const { return switching_.get(); }
  void toggleFollowUpSwitching(bool value);

  // Switches the room's follow-up; on success runs `onSuccess` and answers true. False on a failed switch,
  // and at once while another switch runs. A failure of the switch goes on to the caller once the flag is
  // down again.
  base::async::Task<bool> switchFollowUp(RoomPtr room, std::function<void()> onSuccess);

 private:
  Toggle toggle_;
  base::rx::Observable<bool> switching_{false, "FollowUpStore.isFollowUpSwitching"};
};

}  // namespace tevra::kiosk::follow_up
