// The loading half of the alert store: the loading state of the alert syncers, the totals per server and
// organization, the guarded progress and paging setters, and the organization switch.

#include <algorithm>
#include <exception>
#include <functional>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/alert/interfaces/alert_syncers_interface.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

const char* boolText(bool b) { return b ? "true" : "false"; }

// Puts the separator before each key but the first, so {"a", "b"} gives "a, b" and an empty list
// gives "". The result only goes into log lines.
std::string joinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + keys[i];
  return out;
}

std::string progressText(double p) {
  // std::to_string writes six decimals, so 0.25 arrives as "0.250000" and leaves as "0.25", while
  // 0.1234567 is already rounded to "0.123457". The trimming stops at a zero that follows the
  // point, which keeps one decimal.
  std::string s = std::to_string(p);
  // Shortest form: "0.5", "1.0".
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

}  // namespace

// Loading is counted by key when `who` is given: after starts from "a" and "b", the end of "a"
// only shortens activeSyncers_ and the end of "b" lowers isLoading_. Without `who` the flag is
// written directly and activeSyncers_ is neither read nor changed. The rest of the method acts on
// edges, comparing the flag before the call with the requested value.
void AlertStore::setLoadingState(bool loading, std::optional<std::string> who) {
  base::rx::action("_AlertStore.setLoadingState", [&] {
    // Must be read before isLoading_ is written, because the start and end branches below compare
    // against it.
    const bool previous = isLoading_.peek();
    const std::string label = base::rx::untracked([&] { return currentOrganizationLabel(); }).value_or("NO_ORG");
    if (who) {
      if (loading) {
        // A key is held once however often its loader reports a start, so a single end from that
        // loader releases it.
        if (std::find(activeSyncers_.begin(), activeSyncers_.end(), *who) == activeSyncers_.end())
          activeSyncers_.push_back(*who);
      } else {
        std::erase(activeSyncers_, *who);
      }
      logger().alert(std::string("[LOADING_ALERT] setLoadingState(") + boolText(loading) + ", who=" + *who +
                     ") - activeSyncers=" + std::to_string(activeSyncers_.size()) + " [" + joinKeys(activeSyncers_) +
                     "]");
      if (!loading) {
        if (!activeSyncers_.empty()) {
          logger().alert("[LOADING_ALERT] ⚠️ Still " + std::to_string(activeSyncers_.size()) +
                         " syncer(s) active - NOT setting isLoading=false yet");
          // Leaves before any cell is written: isLoading_, the progress and loadingStartedBy_ stay
          // as they are until the last key has gone.
          return;
        }
        logger().alert("[LOADING_ALERT] ✅ All syncers completed - setting isLoading=false now");
      }
    }
    isLoading_.set(loading);
    logger().alert(std::string("[LOADING_ALERT] setLoadingState(") + boolText(loading) + ") - prev=" +
                   boolText(previous) + ", org=" + label + ", alerts=" + std::to_string(alerts_.peek().size()));
    if (!previous && loading) {
      loadingStartedBy_ = who ? *who : "org=" + label;
      logger().alert("[LOADING_ALERT] ⚡ FIRST setLoadingState(true) by: " + *loadingStartedBy_);
    } else if (previous && loading) {
      logger().alert("[LOADING_ALERT] ⚠️ REDUNDANT setLoadingState(true) - already loading! First set by: " +
                     loadingStartedBy_.value_or("null"));
    }
    // Only the change from false to true resets the counters. A second loader joining a running
    // load must not wipe totals and paging the first has already reported. Totals of every
    // organization go here, not just the current one's.
    if (!previous && loading) {
      totalAlertsExpectedBySource_.clear();
      totalAlertsReceivedBySource_.clear();
      loadingProgress_.set(0.0);
      currentPage_.set(1);
      hasMoreData_.set(true);
      logger().syncer("debugMC Loading state changed to true - counters reset for new organization");
      logger().alert("[LOADING_ALERT] ✅ Loading STARTED for org=" + label);
    } else if (previous && !loading) {
      loadingProgress_.set(1.0);
      logger().syncer("debugMC Loading state changed to false - loading completed, progress set to 100%");
      logger().alert("[LOADING_ALERT] ✅ Loading COMPLETED for org=" + label + ", alerts=" +
                     std::to_string(alerts_.peek().size()) + ", was set by: " + loadingStartedBy_.value_or("null"));
      // Reset only after the log line above has read it, so the next start records its own
      // initiator.
      loadingStartedBy_.reset();
      _debouncedSyncFilters();
      logger().syncer("debugMC Filters synchronized with fleet and loaded alerts");
    }
  });
}

// Moves the store to the fleet's current organization while leaving the held alerts in place. The
// state is changed first, within one action, and the syncers are restarted later from a timer, so
// they report into cells that already belong to the new organization.
void AlertStore::switchContext() {
  base::rx::action("_AlertStore.switchContext", [&] {
    logger().syncer("debugMC AlertStore switchContext - NOT clearing alerts immediately");
    const auto label = base::rx::untracked([&] { return currentOrganizationLabel(); });
    // Compares optionals, so no organization equals no organization: a first call before any is
    // chosen does nothing. From "A" to "B" and from "A" to none both count as a change.
    if (label == contextOrganizationLabel_) {
      logger().alert("[LOADING_ALERT] switchContext() called for SAME org=" + label.value_or("null") +
                     " - IGNORING (no real change)");
      return;
    }
    logger().alert("[LOADING_ALERT] switchContext() called - org changed from " +
                   contextOrganizationLabel_.value_or("null") + " to " + label.value_or("null") +
                   " - DIRECT setting isLoading=true");
    contextOrganizationLabel_ = label;
    if (!activeSyncers_.empty()) {
      logger().alert("[LOADING_ALERT] switchContext() - clearing " + std::to_string(activeSyncers_.size()) +
                     " orphaned syncers from previous org: [" + joinKeys(activeSyncers_) + "]");
      // Keys left from the previous organization would keep the list non-empty, and
      // setLoadingState would then return early when the new organization's last loader ends.
      activeSyncers_.clear();
    }
    // Written directly, not through setLoadingState, so a loader's start after the switch finds
    // loading already on and skips the counter reset there. Progress and totals are therefore
    // handled here.
    isLoading_.set(true);
    isStarting_.set(true);
    error_.set(std::nullopt);
    loadingProgress_.set(0.0);
    if (!label) {
      totalAlertsExpectedBySource_.clear();
      totalAlertsReceivedBySource_.clear();
      logger().syncer("debugMC AlertStore switchContext - no current org, cleared all counters");
    } else {
      // The "|" belongs to the suffix so that only whole labels match: for organization "B" the
      // key "core|B" is kept, while "core|AB" ends in "AB" and is dropped.
      const std::string suffix = "|" + *label;
      auto narrow = [&](base::rx::ObservableMap<std::string, std::int64_t>& totals) {
        // Keys are collected first and erased afterwards, because erasing while looping over the
        // map would disturb the iteration.
        std::vector<std::string> gone;
        for (const auto& [key, value] : totals.peek())
          if (key.size() < suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            gone.push_back(key);
        for (const auto& key : gone) totals.erase(key);
      };
      narrow(totalAlertsExpectedBySource_);
      narrow(totalAlertsReceivedBySource_);
      logger().syncer("debugMC AlertStore switchContext - cleaned old organization counters, keeping only " + *label);
    }
    compactModeEnabled_.set(false);
    compactSkippedCount_.set(0);
    compactReason_.set(std::nullopt);
    _triggerImmediateSync();
    logger().syncer("debugMC AlertStore switchContext - stimulated REVozodi to handle organization change");
  });
}

void AlertStore::_triggerImmediateSync() {
  smartPrint("🔄 Déclenchement du sync immédiat");
  std::weak_ptr<bool> alive = alive_;
  // The callback captures a raw `this`, so the weak flag has to be checked before any member is
  // touched. The detached task has no awaiter, which is why restartAlertSyncers catches exceptions
  // itself.
  triggerTimer_ = scheduler_.after(kTriggerDelay, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    restartAlertSyncers(alive).detach();
  });
}

// `alive` is taken by value so that it lives in the coroutine's own frame and can still be asked
// after the suspension, when the store may be gone.
base::async::Task<void> AlertStore::restartAlertSyncers(std::weak_ptr<bool> alive) {
  try {
    auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
    auto registry = locator.get<AlertSyncersInterface>();
    auto syncers = registry->alertSyncers();
    if (syncers.empty()) {
      smartPrint("⚠️ No REVozodi syncers found, re-initializing syncers");
      co_await registry->initializeSyncers();
      // The store may have gone while the registry created its syncers.
      if (alive.expired() || !*alive.lock()) co_return;
      // The earlier list was empty, so it is read again to pick up what the initialisation
      // created.
      syncers = registry->alertSyncers();
    }
    // Looked up after the possible wait, so the restart follows the organization current now
    // rather than the one at the time of the switch. Without one, nothing is restarted.
    auto org = services_.fleet ? base::rx::untracked([&] { return services_.fleet->currentOrganization(); }) : nullptr;
    if (!org) co_return;
    const bool migrated = base::rx::untracked([&] { return org->orgIsMigrated(); });
    for (const auto& syncer : syncers) {
      const auto kind = syncer->kind();
      // The broker's syncers count as core-server ones.
      const bool restart = kind == AlertSyncerKind::OpenAPI ||
                           (migrated && (kind == AlertSyncerKind::UlviCore || kind == AlertSyncerKind::Broker));
      if (!restart) continue;
      smartPrint("🚀 Redémarrage forcé du syncer REVozodi (" + std::string(ulvi::toString(kind)) + ")");
      syncer->forceRestartSync();
    }
  } catch (const std::exception& e) {
    smartPrint(std::string("❌ Erreur lors du déclenchement des syncers: ") + e.what());
    logger().syncerError("xxxxx Error triggering alert syncers", LogError(e));
  }
}

// Touches neither isLoading_ nor activeSyncers_; a running load goes on and ends through
// setLoadingState.
void AlertStore::clearLoadingState() {
  base::rx::action("_AlertStore.clearLoadingState", [&] {
    isStarting_.set(false);
    error_.set(std::nullopt);
  });
}

// Ends the starting phase that switchContext began. Unlike clearLoadingState it keeps a reported
// error.
void AlertStore::setStartingState() {
  base::rx::action("_AlertStore.setStartingState", [&] { isStarting_.set(false); });
}

void AlertStore::setForceFullSync() {
  base::rx::action("_AlertStore.setForceFullSync", [&] { forceFullSync_.set(false); });
}

void AlertStore::setLoadingMoreState(bool loading) {
  base::rx::action("_AlertStore.setLoadingMoreState", [&] { isLoadingMore_.set(loading); });
}

void AlertStore::setError(std::optional<std::string> error) {
  base::rx::action("_AlertStore.setError", [&] { error_.set(std::move(error)); });
}

void AlertStore::setIgnoredBedExitCount(std::int64_t count) {
  base::rx::action("_AlertStore.setIgnoredBedExitCount", [&] { ignoredBedExitCount_.set(count); });
}

// The syncers' late progress and paging reports once loading ended are dropped; without an organization
// there is no loading to protect.
void AlertStore::guardedSet(std::string_view actionName, std::string_view what, const std::string& valueText,
                            const std::function<void()>& write) {
  // The check and the write share one action. `write` runs before this method returns, so callers
  // may capture their parameters by reference.
  base::rx::action(actionName, [&] {
    const auto label = base::rx::untracked([&] { return currentOrganizationLabel(); });
    if (!label) {
      write();
    } else if (isLoading_.peek()) {
      write();
      logger().syncer("debugMC " + std::string(what) + " updated to " + valueText + " for org: " + *label);
    } else {
      logger().syncer("debugMC " + std::string(what) + " update ignored - not loading for org: " + *label);
    }
  });
}

void AlertStore::setLoadingProgress(double progress) {
  // Example: the last loader's end sets the progress to 1.0; a report of 0.8 arriving after it is
  // dropped, so the value does not fall back.
  guardedSet("_AlertStore.setLoadingProgress", "Progress", progressText(progress),
             [&] { loadingProgress_.set(progress); });
}

void AlertStore::setCurrentPage(std::int64_t page) {
  guardedSet("_AlertStore.setCurrentPage", "CurrentPage", std::to_string(page), [&] { currentPage_.set(page); });
}

void AlertStore::setHasMoreData(bool hasMore) {
  guardedSet("_AlertStore.setHasMoreData", "HasMoreData", boolText(hasMore), [&] { hasMoreData_.set(hasMore); });
}

// Replaces the count under its key and does not add to it: 200 followed by 150 leaves 150. Unlike
// the progress and paging setters it is not tied to isLoading_, so a count is stored whether or
// not a load is running, and for whichever organization the caller names.
void AlertStore::setTotalAlertsExpected(const std::string& source, std::int64_t count,
                                        const std::string& organizationLabel) {
  base::rx::action("_AlertStore.setTotalAlertsExpected", [&] {
    const std::string key = source + "|" + organizationLabel;
    totalAlertsExpectedBySource_.set(key, count);
    logger().syncer("debugMC TotalAlertsExpected updated to " + std::to_string(count) + " for key: " + key);
  });
}

void AlertStore::setTotalAlertsReceived(const std::string& source, std::int64_t count,
                                        const std::string& organizationLabel) {
  base::rx::action("_AlertStore.setTotalAlertsReceived", [&] {
    const std::string key = source + "|" + organizationLabel;
    totalAlertsReceivedBySource_.set(key, count);
    logger().syncer("debugMC TotalAlertsReceived updated to " + std::to_string(count) + " for key: " + key);
  });
}

void AlertStore::clearTotalAlertsExpected() {
  base::rx::action("_AlertStore.clearTotalAlertsExpected", [&] {
    // During a load the totals are still being reported, so the request is ignored, not postponed:
    // the caller has to ask again once loading has ended.
    if (isLoading_.peek()) {
      logger().syncer("debugMC totalAlertsExpected NOT cleared (loading in progress)");
      return;
    }
    totalAlertsExpectedBySource_.clear();
    totalAlertsReceivedBySource_.clear();
    logger().syncer("debugMC totalAlertsExpected cleared (not loading)");
  });
}

// Empties both maps, expected and received, even in the middle of a load; reports that come later
// fill them again.
void AlertStore::forceClearTotalAlertsExpected() {
  base::rx::action("_AlertStore.forceClearTotalAlertsExpected", [&] {
    totalAlertsExpectedBySource_.clear();
    totalAlertsReceivedBySource_.clear();
    logger().syncer("debugMC totalAlertsExpected force cleared");
  });
}

}  // namespace ulvi
