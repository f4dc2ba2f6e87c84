#pragma once

// Closes every floating window when the user session ends, and then forgets the watched rooms. It watches
// one value: a user is logged in and no kiosk token is held. Only its fall from true to false is the end
// of a session; the value being false at start is not, so the kiosk view can restore the rooms it watched.
#include "base/rx/disposer.h"

namespace ulvi {

class UserStoreInterface;
class FloatingWindowService;
class MultiFollowUpStoreInterface;

class FloatingWindowSessionGuard {
 public:
  // `followUp` may be null (no multi follow-up in this edition).
  FloatingWindowSessionGuard(const UserStoreInterface& session, FloatingWindowService& windows,
                             MultiFollowUpStoreInterface* followUp);
  FloatingWindowSessionGuard(const FloatingWindowSessionGuard&) = delete;
  FloatingWindowSessionGuard& operator=(const FloatingWindowSessionGuard&) = delete;

 private:
  base::rx::Disposer disposer_;
};

// The badge's tap: raises the window of each watched room that has one and opens the others, in watch
// order, so the room watched last ends on top.
void showWatchedRoomWindows(const MultiFollowUpStoreInterface& followUp, FloatingWindowService& windows);

}  // namespace ulvi
