#pragma once

// What the session needs of the syncer registry: start, stop and restart the syncers and wait for the
// organizations. The live registry implements it and is registered in the service locator under this type.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"

namespace ulvi {

class KarvoDataSyncerStoreInterface {
 public:
  // Per-server status maps {"name", "url", "status" ("waiting", "ready", "error"), "elapsedMs"}.
  using StatusCallback = std::function<void(const std::vector<base::json::Json>&)>;

  virtual ~KarvoDataSyncerStoreInterface() = default;
  // Initialises the API service, then creates and starts the syncers for the tokens held.
  virtual base::async::Task<void> initialize() = 0;
  // Disposes every syncer and empties the list.
  virtual void logout() = 0;
  // Disposes, rebuilds the clients and starts again; a call during a restart folds into one further run.
  virtual base::async::Task<void> restartSyncers() = 0;
  // Until the organizations are there (the light fetch of all servers for a maker administrator, reported
  // through `onStatusUpdate`).
  virtual base::async::Task<void> waitInitialLoad(StatusCallback onStatusUpdate = {}) = 0;
  // The running syncers: their number and type names.
  virtual std::size_t syncerCount() const = 0;
  virtual std::vector<std::string> syncerTypeNames() const = 0;
};

}  // namespace ulvi
