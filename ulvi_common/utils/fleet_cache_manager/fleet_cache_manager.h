#pragma once

// FleetCacheManager: looks after the local box "fleet_cache_box", meant to hold per user the fleet syncers'
// last short-polling answer ("last_sp_payload_<username>[|...]") and their last synchronisation dates
// ("last_sync_dates_<username>[|...]"). Opened lazily by the first call; the opening removes payload entries
// older than 7 days (of every user). A user's entries are the keys of either prefix followed by exactly the
// username, alone or before a "|", so clearing "ann" never touches "anna"'s entries. Nothing is thrown to
// the callers: failures are logged (SYNCER) or reported as an "error" member. Loop thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/json/json.h"
#include "ulvi_common/domain/store/auth/interfaces/fleet_cache_manager_interface.h"

namespace base::storage {
class Box;
class BoxStore;
}  // namespace base::storage

namespace ulvi {

namespace di {
class ServiceLocator;
}

class FleetCacheManager final : public FleetCacheManagerInterface {
 public:
  static constexpr std::string_view kBoxName = "fleet_cache_box";
  static constexpr std::string_view kPayloadPrefix = "last_sp_payload_";
  static constexpr std::string_view kSyncDatesPrefix = "last_sync_dates_";
  static constexpr std::chrono::microseconds kExpiry{604'800'000'000};  // 7 days
  static constexpr int kExpiryDays = 7;

  struct Services {
    // The process's box store; none or a throw: the box is unavailable for this call.
    std::function<std::shared_ptr<base::storage::BoxStore>()> boxStore;
    // The username of the first logged-in server user, or none; may throw.
    std::function<std::optional<std::string>()> currentUsername;
  };

  explicit FleetCacheManager(Services services);

  // Deletes the current user's entries.
  base::async::Task<void> clearAllCaches() override;
  // Deletes that user's entries (the logout names the user who leaves).
  base::async::Task<void> clearCachesOfUser(std::string username) override;
  // For the debug overlay: the box's name and size, the user's entry count, the expiry in days, the user's
  // sync dates and a summary of the user's first payload; or {"error": text}.
  base::async::Task<base::json::Json> getCacheStats();

  // Whether `key` is one of `username`'s entries.
  static bool isEntryOfUser(std::string_view key, std::string_view username);

 private:
  base::async::Task<void> _openFleetBox();
  void _cleanupExpiredCaches();
  std::optional<std::string> _getCurrentUsername();

  Services services_;
  std::shared_ptr<base::storage::BoxStore> store_;
  base::storage::Box* box_ = nullptr;
};

// Registers one instance under FleetCacheManager and FleetCacheManagerInterface, reading the current user from
// UserStore; `boxStore` gives the process's box store.
void registerFleetCacheManager(di::ServiceLocator& locator,
                               std::function<std::shared_ptr<base::storage::BoxStore>()> boxStore);

}  // namespace ulvi
