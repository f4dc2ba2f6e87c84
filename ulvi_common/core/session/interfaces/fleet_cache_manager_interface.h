#pragma once

// The local fleet cache of the logged-in user, deleted at logout.

#include "base/async/task.h"

namespace ulvi {

class FleetCacheManagerInterface {
 public:
  virtual ~FleetCacheManagerInterface() = default;
  // Deletes every cache entry of the current user; logs and swallows its own failures.
  virtual base::async::Task<void> clearAllCaches() = 0;
};

}  // namespace ulvi
