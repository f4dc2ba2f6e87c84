// FleetStore: its side of the kiosk's visible-roomsets file in kiosk-only mode: what it writes per roomset,
// the default configuration and the kiosk init phase after it, the roomsets observer, the watcher that
// applies the file's changes, and the reload of the selection when the kiosk account logs in.

#include <set>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/open_api_fleet_syncer_status_interface.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// Spells a flag as the words the log lines use; streaming or concatenating the bool itself would
// not give readable text.
const char* boolText(bool b) { return b ? "true" : "false"; }

// A label is technical when its first character is an underscore: "_spare" is, "spare_" and an
// empty label are not. The emptiness test has to come first, since front() on an empty string is
// undefined.
bool technical(const std::string& label) { return !label.empty() && label.front() == '_'; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// ---- A. write ----

base::async::Task<void> FleetStore::_saveToKioskConfigFile(bool saveCurrentCacheState) {
  try {
    // The local pointer shares ownership, so the organization stays alive across the await further
    // down even if the current one changes meanwhile. With no current organization, nothing is
    // written and the file keeps its content.
    const auto organization = currentOrganizationCell_.peek();
    if (!organization) {
      logger().syncer("⚠️ FleetStore: Cannot save kiosk config - no current organization");
      co_return;
    }
    const auto service = services_.kioskConfig;
    // Thrown inside the try, so a missing service ends in the same error log as a failed save and
    // does not reach the caller.
    if (!service) throw std::runtime_error("no kiosk roomset configuration service");
    const auto createdAt = service->initialCreatedAt();
    // No cached map counts as an empty one. In merge mode each roomset then falls through to the
    // branch for new roomsets, where the creation times decide.
    const auto existing = service->getCachedRoomsetVisibilityMap().value_or(std::map<std::string, bool>{});
    logger().syncer(std::string("📋 FleetStore: Saving kiosk config - mode=") +
                    (saveCurrentCacheState ? "CURRENT_CACHE" : "MERGE") +
                    ", jsonInitialCreatedAt=" + (createdAt ? wire::formatDateTime(*createdAt) : std::string("null")) +
                    ", existingRoomsets=" + std::to_string(existing.size()));

    std::vector<KioskRoomsetConfig> entries;
    // Gathers both ids of each roomset taken from the organization, so that the later pass over
    // the held entries can recognise a roomset by either id and not add it twice.
    std::set<std::string> written;
    std::size_t fresh = 0;
    const auto roomsets = base::rx::untracked([&] { return organization->roomSets()->peek(); });
    for (const auto& roomset : roomsets) {
      if (!roomset) continue;
      const auto label = roomset->label();
      const auto id = roomset->roomsetOid();
      // A roomset skipped here is not entered in "written" either. If the service still holds an
      // entry for it, the pass below keeps that entry and marks it hidden.
      if (!label || technical(*label) || !id) continue;
      const auto migrationId = roomset->getMigrationId();
      auto openapiId = roomset->getOpenAPIOid();
      // The migration id stands in for a missing open API id. With id "c7", migration id "a3" and
      // no open API id, "written" gets both, so a held entry keyed "a3" is not preserved a second
      // time as hidden.
      if (!openapiId) openapiId = migrationId;
      written.insert(*id);
      if (openapiId) written.insert(*openapiId);

      bool visible = false;
      const auto inExisting = existing.find(*id);
      // Here the selection in memory wins, then the file, then hidden. With the cache saying false
      // and the file true for the same id, false is written. A roomset found in neither stays
      // hidden, whereas merge mode may show it.
      if (saveCurrentCacheState) {
        const bool inCache = roomsetSelectionCache_ && roomsetSelectionCache_->count(*id);
        if (inCache)
          visible = roomsetSelectionCache_->at(*id);
        else if (inExisting != existing.end())
          visible = inExisting->second;
        const char* source = inCache ? "cache" : inExisting == existing.end() ? "default" : "existing JSON fallback";
        logger().syncer("  💾 Roomset " + *label + " → visible=" + boolText(visible) + " (from " + source + ")");
      } else if (inExisting != existing.end()) {
        // In merge mode the file's own value wins, and the selection cache is not consulted at
        // all.
        visible = inExisting->second;
        logger().syncer("  📌 Existing roomset " + *label + " → visible=" + boolText(visible) + " (from JSON)");
      } else if (const auto migrated = migrationId ? existing.find(*migrationId) : existing.end();
                 migrated != existing.end()) {
        // The roomset moved from the open API to the core server: its visibility follows it.
        visible = migrated->second;
        logger().syncer("  🔀 MIGRATED roomset " + *label + " → visible=" + boolText(visible) +
                        " (hérité de l'entrée openapi pré-migration " + *migrationId + ")");
      } else {
        // Counted in merge mode only; when the current cache is being saved the summary reports 0
        // new.
        ++fresh;
        // The creation times decide only when both are known; otherwise the roomset is shown. The
        // comparison below is strict: with a configuration made at 10:00, a roomset created at
        // 09:59 is visible, while one created at 10:00 or later is hidden.
        const auto roomsetCreatedAt = roomset->createdAt();
        if (!roomsetCreatedAt || !createdAt) {
          visible = true;
          logger().syncer("  ⚠️ NEW roomset " + *label + " (no createdAt) → visible=true (default)");
        } else {
          // Shown when it existed as the kiosk was configured; one created later is left for staff to choose.
          visible = instantOf(*roomsetCreatedAt) < instantOf(*createdAt);
          logger().syncer("  ✨ NEW roomset " + *label + " (createdAt=" + wire::formatDateTime(*roomsetCreatedAt) +
                          ") → visible=" + boolText(visible) + " (" + (visible ? "préexistant" : "créé après JSON") +
                          ")");
        }
      }
      entries.push_back(KioskRoomsetConfig{openapiId, roomset->getUlvicoreOid(), *label, visible});
    }

    std::size_t preserved = 0;
    // Entries the service holds but the organization no longer supplies are carried over in both
    // modes, so saving does not shrink the file when a roomset disappears.
    if (const auto held = service->getCachedRoomsets()) {
      for (const auto& entry : *held) {
        const auto key = entry.oid();
        // An entry without an id cannot be matched against "written", so it is dropped rather than
        // risk a duplicate.
        if (!key || written.count(*key)) continue;
        // Kept hidden rather than dropped: a roomset that comes back later must not reappear unasked.
        entries.push_back(KioskRoomsetConfig{entry.openapiId, entry.ulvicoreId, entry.label, false});
        ++preserved;
        logger().syncer("  🛡️ PRESERVED roomset " + entry.label + " (" + *key +
                        ") → visible=false (no longer in org, kept for safety)");
      }
    }

    std::size_t visibleCount = 0;
    for (const auto& e : entries) visibleCount += e.visible ? 1 : 0;
    // The total and the visible count must be taken before the vector is moved into
    // saveConfiguration, after which its content can no longer be relied on.
    const std::size_t total = entries.size();
    co_await service->saveConfiguration(organization->organizationLabel(), std::move(entries));
    smartPrint("🔧 FleetStore: Saved " + std::to_string(total) + " roomsets (" + std::to_string(visibleCount) +
               " visible, " + std::to_string(preserved) + " preserved, " + std::to_string(fresh) +
               " new) to kiosk JSON config");
  } catch (const std::exception& e) {
    // The error ends here: whoever awaits this task sees it finish normally and cannot tell from
    // it whether the file was written.
    logger().syncerError("Error saving to kiosk config file", LogError(e));
  }
}

// ---- B. default configuration ----

base::async::Task<void> FleetStore::_createDefaultKioskConfig(OrganizationPtr organization) {
  // Expires once the store's alive_ token is released. After an await it tells whether members may
  // still be touched.
  std::weak_ptr<Alive> alive = alive_;
  try {
    if (!organization) throw std::runtime_error("no organization");
    const auto service = services_.kioskConfig;
    if (!service) throw std::runtime_error("no kiosk roomset configuration service");
    std::vector<KioskRoomsetConfig> entries;
    const auto roomsets = base::rx::untracked([&] { return organization->roomSets()->peek(); });
    for (const auto& roomset : roomsets) {
      if (!roomset) continue;
      const auto label = roomset->label();
      // Only the label filters here. A roomset without ids is still written, while
      // _saveToKioskConfigFile skips one that has no roomset oid.
      if (!label || technical(*label)) continue;
      entries.push_back(KioskRoomsetConfig{roomset->getOpenAPIOid(), roomset->getUlvicoreOid(), *label, true});
    }
    const std::size_t count = entries.size();
    smartPrint("🔧 FleetStore: Creating default kiosk config with " + std::to_string(count) + " roomsets (all visible)");
    co_await service->saveConfiguration(organization->organizationLabel(), std::move(entries));
    // The store may have been destroyed while the save was pending, and setting the flag would
    // then write into freed memory.
    if (alive.expired()) co_return;
    // Reached only after a successful save; a throw leaves the flag as it was. While it is set,
    // and no user is logged in, the roomsets observer rebuilds the default file on each change and
    // the watcher does not apply file events.
    _kioskInitPhase = true;
    logger().syncer("✅ FleetStore: Created default kiosk config (" + std::to_string(count) +
                    " roomsets, all visible, initRecalc=true)");
  } catch (const std::exception& e) {
    logger().syncerError("❌ FleetStore: Error creating default kiosk config", LogError(e));
  }
}

// ---- C. end of the kiosk init phase ----

void FleetStore::_checkKioskInitPhaseComplete() {
  const auto organization = currentOrganizationCell_.peek();
  if (!organization) return;
  // The phase can end in two ways. An organization on the core server ends it at once, without
  // asking the syncer; any other one must wait until the open API syncer reports that it is
  // initialized.
  if (base::rx::untracked([&] { return organization->isUlviCore(); })) {
    _kioskInitPhase = false;
    logger().syncer("✅ FleetStore: ULVICore readyToMigrate=true, kiosk init phase complete (ULVICore is truth)");
    return;
  }
  try {
    // A locator handed in through the services takes precedence over the current one. Both lookups
    // stay inside the try, because a failure simply means that the phase goes on.
    auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
    if (locator.get<OpenApiFleetSyncerStatusInterface>()->isOpenApiFleetSyncerInitialized()) {
      _kioskInitPhase = false;
      logger().syncer("✅ FleetStore: OpenAPI syncer ready, kiosk init phase complete (OpenAPI is truth)");
    }
  } catch (...) {
    // The registry not there yet: the phase goes on until a later roomset change.
  }
}

// ---- D. roomsets observer ----

void FleetStore::_setupRoomsetsObserver() {
  using List = std::optional<std::vector<RoomsetPtr>>;
  // The first function is the tracked one: it reads the current organization and its roomsets, so
  // either a switch or a list change triggers the second. The second reads with peek() and adds no
  // dependency. neverEqual lets the effect run even when the new list matches the last one.
  roomsetsObserver_ = base::rx::reaction(
      [this]() -> List {
        auto organization = currentOrganization();
        if (!organization) return std::nullopt;
        return organization->roomSets()->toVector();
      },
      [this](const List& roomsets) {
        const auto organization = currentOrganizationCell_.peek();
        // An empty list is ignored, so a list that is cleared for a moment neither rewrites the
        // default file nor applies a selection to nothing.
        if (!organization || !roomsets || roomsets->empty()) return;
        if (isRestoringSelection_) return;
        // Both conditions are needed. The flag alone may still be set after a user has logged in,
        // and then the change must go to the ordinary selection path below.
        if (_kioskInitPhase && _isKioskOnlyMode()) {
          logger().syncer("🔄 FleetStore: roomSets changed during kiosk init phase, recalculating default config");
          // The effect is a plain function and cannot await, so the task is detached. It takes the
          // organization by value and thus keeps it alive by itself.
          recalculateDefaultKioskConfig(organization).detach();
          return;
        }
        _applyRoomsetSelectionFromCacheImpl(*roomsets);
      },
      {.delay = kRoomsetsObserverDelay,
       .equals = base::rx::neverEqual,
       .name = "_FleetStore.roomsetsObserver",
       .scheduler = &scheduler_});
}

// The order matters: _createDefaultKioskConfig sets the init flag after its save, so an
// end-of-phase check made earlier would be overwritten and the phase would stay open. Since the
// save logs its own errors, the check also runs after a failed one.
base::async::Task<void> FleetStore::recalculateDefaultKioskConfig(OrganizationPtr organization) {
  std::weak_ptr<Alive> alive = alive_;
  co_await _createDefaultKioskConfig(std::move(organization));
  if (alive.expired()) co_return;
  _checkKioskInitPhaseComplete();
}

// ---- E. watcher ----

void FleetStore::_initializeKioskConfigWatcher() {
  const auto service = services_.kioskConfig;
  if (!service) return;
  service->startWatching().detach();
  std::weak_ptr<Alive> alive = alive_;
  // The callback holds the alive token beside the raw this pointer and tests it first, so an event
  // delivered after the store is gone does nothing.
  kioskWatcher_ = service->configChanges().listen([this, alive](const std::vector<std::string>& visible) {
    if (alive.expired()) return;
    onKioskConfigChanged(visible).detach();
  });
  logger().syncer("✅ FleetStore: Kiosk config watcher initialized");
}

// Applies the file only after a chain of checks: no user logged in, init phase over, kiosk label
// known, file label equal to it, organization in the list. The argument is taken by value because
// the task is detached and outlives the event. It only feeds the counts in the logs; the selection
// itself comes from the service's visibility map.
base::async::Task<void> FleetStore::onKioskConfigChanged(std::vector<std::string> visibleOids) {
  const auto service = services_.kioskConfig;
  logger().syncer("🔄 FleetStore: Kiosk config file changed, checking if should reload...");
  if (!_isKioskOnlyMode()) {
    logger().syncer("⏭️ FleetStore: NOT in kiosk-only mode (User logged in), ignoring JSON changes");
    co_return;
  }
  logger().syncer("✅ FleetStore: Kiosk-only mode detected, applying JSON changes");
  // During this phase the store itself rewrites the file on roomset changes, so a file event is
  // not taken as a choice to apply.
  if (_kioskInitPhase) {
    logger().syncer("⏭️ FleetStore: Ignoring watcher event during kiosk init phase");
    co_return;
  }
  logger().syncer("🔧 FleetStore: LINUX KIOSK MODE - Validating JSON against kioskUser organization");
  const auto kiosk = base::rx::untracked([&] { return sessionKioskUser(); });
  const auto kioskLabel = kiosk ? kiosk->organizationLabel() : std::nullopt;
  if (!kioskLabel) {
    logger().syncer("⚠️ FleetStore: kioskUser has no organization, skipping JSON validation");
    co_return;
  }
  const auto fileLabel = service->organizationLabel();
  if (!fileLabel) {
    logger().syncer("⚠️ FleetStore: JSON has no organization label, skipping");
    co_return;
  }
  // The labels must match exactly, case included. A file labelled "north" on a kiosk of "south" is
  // deleted, not merged, and the selection cache is left alone.
  if (*fileLabel != *kioskLabel) {
    logger().syncer("❌ FleetStore: JSON org " + quoted(*fileLabel) + " != kioskUser org " + quoted(*kioskLabel) +
                    " → JSON is OBSOLETE, deleting...");
    // A failed deletion is only logged. Either way the method returns without applying anything
    // from that file.
    try {
      co_await service->deleteConfigFile();
      logger().syncer("✅ FleetStore: Obsolete JSON deleted");
    } catch (const std::exception& e) {
      logger().syncerError("❌ FleetStore: Error deleting obsolete JSON", LogError(e));
    }
    co_return;
  }
  logger().syncer("✅ FleetStore: JSON org " + quoted(*fileLabel) + " matches kioskUser org " + quoted(*kioskLabel));
  // An organization that is not in the list yet leaves both file and cache untouched. Nothing here
  // schedules another attempt.
  const auto organization = findInList(*fileLabel);
  if (!organization) {
    logger().syncer("⚠️ FleetStore: JSON org " + quoted(*fileLabel) + " not found in organizationList (" +
                    std::to_string(organizationList_.peek().size()) + " orgs available), waiting for sync...");
    co_return;
  }
  // The cache is replaced as a whole, so ids absent from the file disappear from it. When the
  // service has no map the cache becomes empty, unlike in _reloadKioskConfigFromJson, which then
  // keeps the old one.
  roomsetSelectionCache_ = service->getCachedRoomsetVisibilityMap();
  pendingExplicitSelection_ = true;
  smartPrint("🔧 FleetStore: Updated cache from JSON - " +
             std::to_string(roomsetSelectionCache_ ? roomsetSelectionCache_->size() : 0) + " roomsets (" +
             std::to_string(visibleOids.size()) + " visible)");
  logger().syncer("✅ FleetStore: Applying JSON selection to org " + quoted(*fileLabel) + " (" +
                  std::to_string(visibleOids.size()) + " visible roomsets)");
  // Applied to the organization found by the file's label, which need not be the current one.
  _applyRoomsetSelectionFromCacheImpl(base::rx::untracked([&] { return organization->roomSets()->peek(); }));
}

// ---- F. reload at kiosk login ----

base::async::Task<void> FleetStore::_reloadKioskConfigFromJson() {
  std::weak_ptr<Alive> alive = alive_;
  const auto service = services_.kioskConfig;
  // A missing service counts as a missing file. The early return on that result is also what makes
  // the later uses of service valid without another null test.
  const bool exists = service ? co_await service->configFileExists() : false;
  if (alive.expired()) co_return;
  if (!exists) {
    logger().syncer("⚠️ FleetStore: No kiosk config file found, skipping reload");
    co_return;
  }
  const auto kiosk = base::rx::untracked([&] { return sessionKioskUser(); });
  const auto kioskLabel = kiosk ? kiosk->organizationLabel() : std::nullopt;
  if (!kioskLabel) {
    logger().syncer("⚠️ FleetStore: kioskUser has no organization, skipping reload");
    co_return;
  }
  co_await base::async::delay(kKioskReloadDelay, {}, scheduler_);
  if (alive.expired()) co_return;
  // Looked up after the delay, so that the list is searched as it stands then and not as it was at
  // login. The alive test above must precede this, since the lookup reads a member.
  const auto organization = findInList(*kioskLabel);
  if (!organization) {
    logger().syncer("⚠️ FleetStore: Kiosk org " + quoted(*kioskLabel) +
                    " not found in organizationList yet, will retry on next config change");
    co_return;
  }
  // Needed only for the count in the log below; the selection is taken from the map.
  const auto visible = service->getCachedRoomsetOids().value_or(std::vector<std::string>{});
  // Without a map the cache and the pending flag keep their values, and the apply step at the end
  // still runs with whatever the cache holds.
  if (auto map = service->getCachedRoomsetVisibilityMap()) {
    roomsetSelectionCache_ = std::move(map);
    pendingExplicitSelection_ = true;
    // The size is read from the member because map has already been moved from.
    logger().syncer("✅ FleetStore: Reloaded cache from JSON - " + std::to_string(roomsetSelectionCache_->size()) +
                    " roomsets");
  }
  logger().syncer("✅ FleetStore: Applying JSON selection to kiosk org " + quoted(*kioskLabel) + " (" +
                  std::to_string(visible.size()) + " visible roomsets)");
  _applyRoomsetSelectionFromCacheImpl(base::rx::untracked([&] { return organization->roomSets()->peek(); }));
}

}  // namespace ulvi
