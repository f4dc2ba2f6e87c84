#pragma once

// A full synchronisation of the organization's users, run at once by the user and channel syncer. The live
// use case implements it and is registered in the service locator under this type.

#include "base/async/task.h"

namespace ulvi {

class ForceUserSyncUseCaseInterface {
 public:
  virtual ~ForceUserSyncUseCaseInterface() = default;
  // True when a user syncer existed and ran its full synchronisation.
  virtual base::async::Task<bool> execute() = 0;
};

}  // namespace ulvi
