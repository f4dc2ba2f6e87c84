#pragma once

// SyncManager: the process-wide alert-sync lock, so that one alert synchronisation runs at a time across the
// awaits of the event loop (it is not a lock between threads). While it is held a request for another
// organization is refused whatever the holder's age; a request for the same organization is refused until the
// holder is more than 300 s old, then takes the lock over.
//
// Each acquisition gets its own token, and releaseLock(token) frees only that acquisition: a syncer that gives
// up early, or a holder that was taken over, can never free a lock that someone else holds mid-fetch.
// forceReleaseLock frees it whatever holds it (organization switch, abort, forced restart).
//
// Messages go through smartPrint (only while debug printing is on). Time is the scheduler's monotonic time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/async/scheduler.h"

namespace ulvi::syncer {

class SyncLockToken {
 public:
  SyncLockToken() = default;
  explicit SyncLockToken(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  friend bool operator==(const SyncLockToken&, const SyncLockToken&) = default;

 private:
  std::uint64_t id_ = 0;
};

class SyncManager {
 public:
  static constexpr std::chrono::seconds kTakeOverAge{300};

  // Times on `scheduler`; default: Scheduler::current() at each call.
  explicit SyncManager(base::async::Scheduler* scheduler = nullptr) : scheduler_(scheduler) {}
  SyncManager(const SyncManager&) = delete;
  SyncManager& operator=(const SyncManager&) = delete;

  // The process's lock, created on first use.
  static SyncManager& instance();

  // A token when the lock is taken for `organization`, none when refused.
  std::optional<SyncLockToken> tryAcquireLock(const std::string& organization);
  // Frees the lock when `token` names the current acquisition; anything else changes nothing.
  void releaseLock(SyncLockToken token);
  // Frees the lock, held or not.
  void forceReleaseLock();

  bool isLocked() const { return isLocked_; }
  const std::optional<std::string>& lockedOrganization() const { return lockedOrganization_; }
  const std::optional<base::async::TimePoint>& lockedAt() const { return lockedAt_; }

 private:
  base::async::Scheduler& scheduler() const { return scheduler_ ? *scheduler_ : base::async::Scheduler::current(); }
  void clear();

  base::async::Scheduler* scheduler_;
  bool isLocked_ = false;
  std::optional<std::string> lockedOrganization_;
  std::optional<base::async::TimePoint> lockedAt_;
  SyncLockToken holder_;
  std::uint64_t lastToken_ = 0;
};

}  // namespace ulvi::syncer
