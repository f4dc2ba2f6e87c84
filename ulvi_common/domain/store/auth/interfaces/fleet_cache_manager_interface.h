#pragma once

// The local fleet cache of the logged-in user, deleted at logout.

#include <string>

#include "base/async/task.h"

namespace ulvi {

class FleetCacheManagerInterface {
 public:
  virtual ~FleetCacheManagerInterface() = default;
  // Deletes every cache entry of the current user; logs and swallows its own failures.
  virtual base::async::Task<void> clearAllCaches() = 0;
  // Deletes the entries of exactly that user (their key names the username alone or before a "|", so "ann"
  // never matches "anna"); logs and swallows its own failures. The logout
  // names the user who logs out, because by the time it empties the caches that user's tokens and record are
  // gone and clearAllCaches would find no current user. The default only serves managers that predate it.
  virtual base::async::Task<void> clearCachesOfUser(std::string username) {
    static_cast<void>(username);
    return clearAllCaches();
  }
};

}  // namespace ulvi
