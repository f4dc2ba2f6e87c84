/*
 * Keeps the lock as a few fields that are filled together on acquisition and emptied together by
 * clear(), which takeover, release and forced release all go through. Nothing suspends between the
 * check and the set, so two tasks on one event loop cannot both pass the check. The acquirer must
 * keep its token, since releaseLock() compares it with the stored one.
 */
#include "ulvi_common/api/syncer/sync_manager.h"

#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::syncer {

SyncManager& SyncManager::instance() {
  static SyncManager* manager = new SyncManager();  // never destroyed: syncers may release late at exit
  return *manager;
}

std::optional<SyncLockToken> SyncManager::tryAcquireLock(const std::string& organization) {
  const auto now = scheduler().now();
  if (isLocked_) {
    const std::string holder = lockedOrganization_.value_or("");
    if (holder != organization) {
      smartPrint("🔒 Sync en cours pour " + holder + ", verrou refusé pour " + organization);
      return std::nullopt;
    }
    // At exactly 300 s the request is still refused; only a strictly older holder is replaced.
    if (!lockedAt_ || now - *lockedAt_ <= kTakeOverAge) {
      smartPrint("🔒 Sync déjà en cours pour " + organization + ", verrou refusé");
      return std::nullopt;
    }
    smartPrint("🔓 Sync timeout détecté, libération forcée du verrou pour " + organization);
    clear();
  }
  isLocked_ = true;
  lockedOrganization_ = organization;
  lockedAt_ = now;
  // clear() leaves the counter alone, so ids start at 1 and are not reused: after a takeover the
  // old token 1 no longer matches the holder's 2.
  holder_ = SyncLockToken(++lastToken_);
  smartPrint("🔒 Verrou global acquis pour " + organization);
  return holder_;
}

void SyncManager::releaseLock(SyncLockToken token) {
  if (!isLocked_ || !token || token != holder_) return;
  smartPrint("🔓 Verrou global libéré pour " + lockedOrganization_.value_or(""));
  clear();
}

void SyncManager::forceReleaseLock() {
  smartPrint("🚨 Libération forcée du verrou global");
  clear();
}

void SyncManager::clear() {
  isLocked_ = false;
  lockedOrganization_.reset();
  lockedAt_.reset();
  holder_ = SyncLockToken();
}

}  // namespace ulvi::syncer
