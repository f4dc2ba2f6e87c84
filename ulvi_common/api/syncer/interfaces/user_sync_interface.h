#pragma once

// What the channel store and the force-sync use case call of a user and notification-channel syncer. The
// syncers of that kind in the registry's list implement it.

#include "base/async/task.h"

namespace ulvi::syncer {

class UserAndNotificationSyncInterface {
 public:
  virtual ~UserAndNotificationSyncInterface() = default;
  // Restarts the syncer when it may run for the current organization; returns at once.
  virtual void triggerSync() = 0;
  // One full synchronisation; completes when it ended, whether it merged, failed or was skipped.
  virtual base::async::Task<void> performFullSync() = 0;
};

}  // namespace ulvi::syncer
