// FleetStore: the visible roomset selection, its cache per roomset identifier, and where it is kept
// (secure storage per organization, or the kiosk's visible-roomsets file in kiosk-only mode).

#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

// Restores, merges, edits and saves which roomsets are visible. The state is the selected set, the
// explicit flag, and a cache from roomset identifier to visible or not. A restore normally fills
// the cache and a pending flag; finishRestore then merges them into the selected set, at once if
// the organization has roomsets, or later when they arrive. selectRoomset and unselectRoomset
// update this state and start a save. Each restore and each save picks its storage again from the
// session: kiosk file, secure storage or none.
const char* selectionBoolText(bool b) { return b ? "true" : "false"; }

// A missing label is not listable, but an empty one is: "" passes and "_x" does not.
bool isListable(const ObservableRoomset& rs) {
  auto label = rs.label();
  return label && !(!label->empty() && label->front() == '_');
}

// A cache of none stands for every roomset selected. It differs from an empty map, which records
// no roomset at all and makes the merge take each candidate for a new one.
struct StoredSelection {
  std::optional<std::map<std::string, bool>> cache;
  bool explicitSelection = true;
};

// The list forms name visible roomsets only, so each entry becomes true and duplicates collapse:
// ["a","a"] gives {a: true}. One entry that is not a text rejects the whole list.
std::map<std::string, bool> allTrue(const base::json::Json& list) {
  if (!list.is_array()) throw std::runtime_error("\"oids\" is not a list");
  std::map<std::string, bool> out;
  for (const auto& v : list) {
    if (!v.is_string()) throw std::runtime_error("a roomset identifier is not a text");
    out[v.get<std::string>()] = true;
  }
  return out;
}

// A missing or null flag counts as true, so {"cache":{"a":false}} comes back as an explicit
// choice.
bool explicitOf(const base::json::Json& object) {
  auto it = object.find("explicit");
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_boolean()) throw std::runtime_error("\"explicit\" is not a boolean");
  return it->get<bool>();
}

// The four stored forms, tested in order.
StoredSelection decodeStoredSelection(const std::string& text) {
  const auto json = base::json::parseJsonLenient(text);
  StoredSelection out;
  // Tested before "oids", so "cache" wins when an object has both. A null cache is valid and
  // leaves out.cache as none, with the explicit flag still read.
  if (json.is_object() && json.contains("cache")) {
    const auto& cache = json["cache"];
    if (!cache.is_null()) {
      if (!cache.is_object()) throw std::runtime_error("\"cache\" is not an object");
      std::map<std::string, bool> map;
      for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (!it.value().is_boolean()) throw std::runtime_error("a cache value is not a boolean");
        map[it.key()] = it.value().get<bool>();
      }
      out.cache = std::move(map);
    }
    out.explicitSelection = explicitOf(json);
    return out;
  }
  if (json.is_object() && json.contains("oids")) {
    out.cache = allTrue(json["oids"]);
    out.explicitSelection = explicitOf(json);
    return out;
  }
  // A bare array has no room for a flag, so it always counts as an explicit choice.
  if (json.is_array()) {
    out.cache = allTrue(json);
    out.explicitSelection = true;
    return out;
  }
  // The secure storage branch of the restore catches this and falls back to the default selection.
  throw std::runtime_error("Unknown format");
}

std::string labelsText(const std::list<RoomsetPtr>& roomsets) {
  std::string s;
  bool first = true;
  for (const auto& rs : roomsets) {
    s += (first ? "" : ", ") + rs->label().value_or("no-label");
    first = false;
  }
  return s;
}

}  // namespace

// The restore reads and the save writes through this one function, so the two agree on the key.
// Each organization label has its own entry.
std::string selectedRoomsetsKey(const std::string& organizationLabel) {
  return std::string(FleetStore::kSelectedRoomsetsKeyPrefix) + organizationLabel;
}

// Off the kiosk this is always true. On the kiosk it takes a logged-in user with a role above 0,
// and a missing role counts as 0: role 2 gives true, no role gives false.
bool FleetStore::_shouldUseSecureStorage() const {
  if (!services_.isLinuxKiosk()) return true;
  if (!services_.session || !services_.session->isLoggedIn()) return false;
  auto user = sessionUser();
  return user && user->role().value_or(0) > 0;
}

// A logged-in user with role 0 or no role leaves the kiosk in this mode; any other role ends it.
// For one session state this and _shouldUseSecureStorage are never both true, but both can be
// false, for example on a kiosk where nobody is logged in. Nothing is then loaded or saved.
bool FleetStore::_isKioskOnlyMode() const {
  if (!services_.isLinuxKiosk()) return false;
  if (!services_.session || !services_.session->isKioskLoggedIn()) return false;
  if (services_.session->isLoggedIn()) {
    auto user = sessionUser();
    if (user && user->role().value_or(0) != 0) return false;
  }
  return true;
}

// Permissions are those of the kiosk user in kiosk-only mode and of the session user otherwise.
// Without a user the list comes back unfiltered.
std::vector<RoomsetPtr> FleetStore::_filterRoomsetsByUserPermissions(const std::vector<RoomsetPtr>& roomsets) const {
  logger().user("🔍 _filterRoomsetsByUserPermissions: Starting with " + std::to_string(roomsets.size()) + " roomsets");
  auto user = _isKioskOnlyMode() ? sessionKioskUser() : sessionUser();
  if (!user) return roomsets;
  return services_.filterAccessibleRoomsets(roomsets, *user);
}

// Reads with peek, so a reaction that reaches this does not start to depend on the organization's
// roomsets. No permission filter is applied here.
std::vector<RoomsetPtr> FleetStore::listableRoomsets(const OrganizationPtr& organization) const {
  std::vector<RoomsetPtr> out;
  if (!organization) return out;
  for (const auto& rs : organization->roomSets()->peek())
    if (rs && isListable(*rs)) out.push_back(rs);
  return out;
}

// Roomsets without an identifier are left out, so the cache can be smaller than the list. Entries
// must not be null.
std::map<std::string, bool> FleetStore::allSelectedCache(const std::vector<RoomsetPtr>& roomsets) const {
  std::map<std::string, bool> cache;
  for (const auto& rs : roomsets)
    if (auto id = rs->roomsetOid()) cache[*id] = true;
  return cache;
}

// The cache becomes none, not an empty map, because finishRestore builds a full cache only when
// there is none. The selected set is left as it is.
void FleetStore::resetToDefaultSelection() {
  roomsetSelectionCache_.reset();
  pendingExplicitSelection_ = false;
  base::rx::action("_FleetStore._restoreSelectedRoomsetsAsync", [&] { hasExplicitRoomsetSelection_.set(false); });
}

// ---- A. restore ----

base::async::Task<void> FleetStore::_restoreSelectedRoomsetsAsync(OrganizationPtr organization) {
  // The store may be destroyed while the coroutine is suspended. This weak reference lets it find
  // that out after an await, before it touches members again.
  std::weak_ptr<Alive> alive = alive_;
  const std::string label = organization->organizationLabel();
  smartPrint("🔧 FleetStore: _restoreSelectedRoomsetsAsync called for org: " + label);
  // Lowered in finishRestore. The co_return exits below are taken only when the store is gone, so
  // a std::exception still leads there through the handler.
  isRestoringSelection_ = true;
  // Lets the merge once more select a lone accessible roomset by itself.
  suppressSingleRoomsetReselect_ = false;
  // A failure inside the fallback is held here and rethrown at the end, so that finishRestore
  // still runs first.
  std::exception_ptr fallbackFailure;
  try {
    const bool kioskOnly = _isKioskOnlyMode();
    const bool secure = _shouldUseSecureStorage();
    smartPrint(std::string("🔧 FleetStore: Restore mode - isKioskOnly=") + selectionBoolText(kioskOnly) +
               ", useSecureStorage=" + selectionBoolText(secure));
    if (kioskOnly) {
      auto* kiosk = services_.kioskConfig.get();
      const bool exists = kiosk ? co_await kiosk->configFileExists() : false;
      if (alive.expired()) co_return;
      if (!exists) {
        smartPrint("🔧 FleetStore: Kiosk-only mode but no JSON file, creating default config...");
        resetToDefaultSelection();
        co_await _createDefaultKioskConfig(organization);
      } else {
        smartPrint("🔧 FleetStore: Kiosk config file exists, checking if it matches current organization...");
        auto map = kiosk->getCachedRoomsetVisibilityMap();
        auto fileLabel = kiosk->organizationLabel();
        // Both sides are compared as optionals, so a file without an organization label never
        // matches and the defaults are used.
        if (fileLabel != std::optional<std::string>(label)) {
          auto kioskUser = sessionKioskUser();
          // The file is deleted only when the kiosk user's own label is known and differs from the
          // file's. With file "A", kiosk user "A" and current organization "B", the file is not
          // deleted here, but the selection still goes back to the default.
          const bool obsolete = services_.isLinuxKiosk() && services_.session && services_.session->isKioskLoggedIn() &&
                                kioskUser && kioskUser->organizationLabel() &&
                                kioskUser->organizationLabel() != fileLabel;
          if (obsolete) {
            logger().syncer("❌ FleetStore: JSON org \"" + fileLabel.value_or("null") + "\" != kioskUser org \"" +
                            *kioskUser->organizationLabel() + "\" → OBSOLETE JSON, deleting...");
            co_await kiosk->deleteConfigFile();
            if (alive.expired()) co_return;
          }
          resetToDefaultSelection();
          co_await _createDefaultKioskConfig(organization);
        } else {
          // Only the cache and the pending flag are set, because the organization's roomsets may
          // not have arrived yet; the merge turns them into a selection. A missing map becomes an
          // empty one.
          roomsetSelectionCache_ = map.value_or(std::map<std::string, bool>{});
          pendingExplicitSelection_ = true;
          std::size_t visible = 0;
          for (const auto& [id, v] : *roomsetSelectionCache_) visible += v ? 1 : 0;
          smartPrint("🔧 FleetStore: Loaded " + std::to_string(roomsetSelectionCache_->size()) +
                     " roomsets from JSON (" + std::to_string(visible) +
                     " visible) - cache preserved for deferred application");
        }
      }
    } else if (secure) {
      smartPrint("🔧 FleetStore: Using SecureStorage for persistence (not kiosk-only mode)");
      auto stored = co_await services_.secureStorage->read(selectedRoomsetsKey(label));
      if (alive.expired()) co_return;
      smartPrint(std::string("🔧 FleetStore: Saved selection: ") + (stored ? "FOUND" : "NOT FOUND"));
      bool restored = false;
      if (stored) {
        smartPrint("🔧 FleetStore: Persisted data (raw): " + *stored);
        // Caught here and not by the outer handler, so unreadable text is treated just like a
        // missing entry. Decoding goes into a local first, so a failure part way leaves the
        // members untouched.
        try {
          auto decoded = decodeStoredSelection(*stored);
          roomsetSelectionCache_ = std::move(decoded.cache);
          pendingExplicitSelection_ = decoded.explicitSelection;
          logger().syncer("FleetStore: Found saved roomset selection with " +
                          (roomsetSelectionCache_ ? std::to_string(roomsetSelectionCache_->size()) + " cache entries"
                                                  : std::string("null (all)")) +
                          " (explicit: " + selectionBoolText(pendingExplicitSelection_) + ")");
          logger().syncer("FleetStore: Successfully restored from SecureStorage (no JSON migration in User mode)");
          restored = true;
        } catch (const std::exception& e) {
          logger().syncer(std::string("FleetStore: Error parsing saved selection: ") + e.what());
        }
      }
      if (!restored) {
        smartPrint("🔧 FleetStore: No saved selection in SecureStorage, selecting all roomsets by default");
        resetToDefaultSelection();
        logger().syncer("FleetStore: Using default selection (all accessible roomsets) in SecureStorage mode");
      }
    } else {
      logger().syncer(
          "⚠️ FleetStore: Neither kiosk-only nor secureStorage mode - using default (all accessible roomsets)");
      resetToDefaultSelection();
    }
  } catch (const std::exception& e) {
    if (alive.expired()) co_return;
    logger().syncerError("Error restoring selected roomsets", LogError(e));
    try {
      // The selection is set directly here, from what the user may access, without going through
      // the cache.
      const auto listable = listableRoomsets(organization);
      const auto kept = _filterRoomsetsByUserPermissions(listable);
      base::rx::action("_FleetStore._restoreSelectedRoomsetsAsync", [&] {
        selectedRoomsets_.replaceAll(kept);
        hasExplicitRoomsetSelection_.set(false);
      });
      logger().syncer("FleetStore: Error fallback - selected " + std::to_string(kept.size()) +
                      " accessible roomsets (filtered from " + std::to_string(listable.size()) + " total)");
    } catch (...) {
      fallbackFailure = std::current_exception();
    }
  }
  if (alive.expired()) co_return;
  finishRestore(organization);
  if (fallbackFailure) std::rethrow_exception(fallbackFailure);
}

// Ends a restore, whether it loaded something or fell back. It has to come after the cache is
// settled, since it either merges that cache now or arms a wait that merges it later.
void FleetStore::finishRestore(const OrganizationPtr& organization) {
  isRestoringSelection_ = false;
  smartPrint("🔧 FleetStore: Restoration completed, observer re-enabled");
  // This cache holds all listable roomsets, before any permission filter. The extra entries select
  // nothing, because the merge walks the permitted candidates only.
  if (!roomsetSelectionCache_ && !organization->roomSets()->peek().empty()) {
    try {
      const auto listable = listableRoomsets(organization);
      if (!listable.empty()) {
        roomsetSelectionCache_ = allSelectedCache(listable);
        smartPrint("🔧 FleetStore: Initialized cache after restore with " +
                   std::to_string(roomsetSelectionCache_->size()) + " roomsets (all selected)");
      }
    } catch (const std::exception& e) {
      logger().syncer(std::string("FleetStore: Error initializing cache in finally, using empty map fallback: ") +
                      e.what());
      roomsetSelectionCache_ = std::map<std::string, bool>{};
    }
  }
  const auto roomsets = organization->roomSets()->peek();
  if (!roomsets.empty()) {
    smartPrint("🔧 FleetStore: Roomsets already available (" + std::to_string(roomsets.size()) +
               "), applying cache now");
    _applyRoomsetSelectionFromCacheImpl(roomsets);
    return;
  }
  smartPrint("🔧 FleetStore: Roomsets empty for " + organization->organizationLabel() +
             " after restore, arming deferred-apply on first non-empty roomSets fire");
  // Held weakly so that a wait that never fires does not keep the organization alive.
  std::weak_ptr<ObservableOrganization> weakOrg = organization;
  deferredApplyDisposer_ = base::rx::when(
      [this, weakOrg] {
        auto o = weakOrg.lock();
        // Also true when the organization is gone or no longer current, so the wait ends instead
        // of lingering. The effect checks again and then does nothing in those cases.
        return !o || currentOrganization() != o || !o->roomSets()->empty();
      },
      [this, weakOrg] {
        auto o = weakOrg.lock();
        if (!o || currentOrganizationCell_.peek() != o) return;
        const auto list = o->roomSets()->peek();
        if (list.empty()) return;
        smartPrint("🔧 FleetStore: deferred-apply firing for " + o->organizationLabel() + " (" +
                   std::to_string(list.size()) + " roomsets)");
        _applyRoomsetSelectionFromCacheImpl(list);
      },
      "_FleetStore.deferredApply");
}

// ---- B. merge ----

void FleetStore::_applyRoomsetSelectionFromCacheImpl(const std::vector<RoomsetPtr>& roomsets) {
  // One action, so observers see the finished selection and not each insertion.
  base::rx::action("_FleetStore._applyRoomsetSelectionFromCacheImpl", [&] {
    std::vector<RoomsetPtr> listable;
    // The identifier is required here because the merge below dereferences it without a check.
    for (const auto& rs : roomsets)
      if (rs && isListable(*rs) && rs->roomsetOid()) listable.push_back(rs);
    const auto candidates = _filterRoomsetsByUserPermissions(listable);
    if (candidates.size() != listable.size())
      smartPrint("🔒 FleetStore: Filtered " + std::to_string(listable.size()) + " → " +
                 std::to_string(candidates.size()) + " accessible roomsets for cache application");

    // With no cache there is nothing to merge: all permitted roomsets are selected and recorded.
    // This branch returns before the pending explicit flag is looked at.
    if (!roomsetSelectionCache_) {
      smartPrint("🔧 FleetStore: Cache is null, initializing with all " + std::to_string(candidates.size()) +
                 " accessible roomsets selected");
      roomsetSelectionCache_ = allSelectedCache(candidates);
      selectedRoomsets_.replaceAll(candidates);
      smartPrint("🔧 FleetStore: Cache initialized with " + std::to_string(roomsetSelectionCache_->size()) + " entries");
      if (_isKioskOnlyMode()) {
        _saveToKioskConfigFile(true).detach();
        logger().syncer("💾 FleetStore: Saved initial kiosk config after cache initialization");
      }
      return;
    }

    // Raised only now, not when the selection was loaded: computeAllRooms shows no rooms for an
    // explicit but empty selection, so raising it before the roomsets arrive would blank the list.
    // This line never lowers the flag.
    if (pendingExplicitSelection_) hasExplicitRoomsetSelection_.set(true);
    bool foundNew = false;
    auto& cache = *roomsetSelectionCache_;
    // The merge only adds. With cache {a: true, b: false}, candidates a, b, c and nothing
    // selected, a comes from the cache, b stays out, and c is unknown to the cache and is selected
    // as new. A roomset already selected stays so even if its cache entry is false.
    for (const auto& rs : candidates) {
      const std::string id = *rs->roomsetOid();
      auto it = cache.find(id);
      const bool member = selectedRoomsets_.contains(rs);
      if (it != cache.end()) {
        if (it->second && !member) {
          selectedRoomsets_.insert(rs);
          smartPrint("🔧 FleetStore: Auto-selected from cache: " + rs->label().value_or("") + " (" + id + ")");
        }
      } else if (!member) {
        selectedRoomsets_.insert(rs);
        smartPrint("🔧 FleetStore: Detected NEW roomset, auto-selecting: " + rs->label().value_or("") + " (" + id + ")");
        foundNew = true;
      }
    }
    smartPrint("🔧 FleetStore: Final selection has " + std::to_string(selectedRoomsets_.peek().size()) +
               " roomsets (cache has " + std::to_string(cache.size()) + " entries)");

    // If the only accessible roomset is cached as false, it is selected again and its entry turned
    // to true. The flag stops this from repeating until a restore lowers it, and unselectRoomset
    // raises it too, so that a user's own deselection stands.
    if (selectedRoomsets_.peek().empty() && candidates.size() == 1 && !suppressSingleRoomsetReselect_) {
      suppressSingleRoomsetReselect_ = true;
      const auto& only = candidates.front();
      selectedRoomsets_.replaceAll({only});
      cache[*only->roomsetOid()] = true;
      logger().syncer("🔧 FleetStore: seule unité de soins accessible (\"" + only->label().value_or("") +
                      "\") décochée → resélection automatique");
    }

    if (foundNew && _isKioskOnlyMode()) {
      // Started without waiting, as this action is synchronous.
      _saveToKioskConfigFile(false).detach();
      logger().syncer("💾 FleetStore: Saved kiosk config after detecting new roomsets (MERGE mode)");
    }
  });
}

// ---- D. select, E. unselect ----

void FleetStore::selectRoomset(const RoomsetPtr& roomset) {
  if (!roomset) return;
  base::rx::action("_FleetStore.selectRoomset", [&] {
    auto label = roomset->label();
    // Returns before the explicit flag is raised, so trying to select a hidden roomset changes
    // nothing and saves nothing.
    if (label && !label->empty() && label->front() == '_') return;
    hasExplicitRoomsetSelection_.set(true);
    selectedRoomsets_.insert(roomset);
    // Without a cache none is created here, and the save then writes null for it.
    if (roomsetSelectionCache_) {
      if (auto id = roomset->roomsetOid()) {
        (*roomsetSelectionCache_)[*id] = true;
        smartPrint("🔧 FleetStore: Marked " + *id + " as selected in cache");
      }
    }
    startSave();
  });
}

void FleetStore::unselectRoomset(const RoomsetPtr& roomset) {
  if (!roomset) return;
  base::rx::action("_FleetStore.unselectRoomset", [&] {
    // Raised before the selection changes, so a merge that follows does not bring back a lone
    // roomset the user has just removed.
    suppressSingleRoomsetReselect_ = true;
    const auto id = roomset->roomsetOid();
    // Builds a full cache with one entry off: for listable a, b, c and b removed, {a: true, b:
    // false, c: true}. If the roomset has no identifier, every entry is true.
    auto cacheMarking = [&] {
      std::map<std::string, bool> cache;
      for (const auto& rs : listableRoomsets(currentOrganizationCell_.peek()))
        if (auto rid = rs->roomsetOid()) cache[*rid] = (rid != id);
      return cache;
    };
    // An empty selection that is not explicit means everything is shown, so there is nothing to
    // erase from. The first deselection has to spell out the rest: removing b from a, b, c selects
    // a and c.
    if (!hasExplicitRoomsetSelection_.peek() && selectedRoomsets_.peek().empty()) {
      std::vector<RoomsetPtr> rest;
      for (const auto& rs : listableRoomsets(currentOrganizationCell_.peek()))
        if (rs != roomset) rest.push_back(rs);
      hasExplicitRoomsetSelection_.set(true);
      selectedRoomsets_.replaceAll(rest);
      roomsetSelectionCache_ = cacheMarking();
      smartPrint("🔧 FleetStore: Created/updated cache, marked " + id.value_or("null") + " as deselected");
      startSave();
      return;
    }
    // Nothing is saved for a roomset that was not selected; only the suppress flag has changed.
    if (!selectedRoomsets_.contains(roomset)) return;
    hasExplicitRoomsetSelection_.set(true);
    selectedRoomsets_.erase(roomset);
    // A roomset without an identifier cannot be recorded in the cache, but the changed selection
    // is still followed by a save.
    if (id) {
      if (!roomsetSelectionCache_) {
        roomsetSelectionCache_ = cacheMarking();
        smartPrint("🔧 FleetStore: Initialized cache on deselection, marked " + *id + " as deselected");
      } else {
        (*roomsetSelectionCache_)[*id] = false;
        smartPrint("🔧 FleetStore: Marked " + *id + " as deselected in cache");
      }
    }
    startSave();
  });
}

// Callers are synchronous actions and do not wait. Nobody receives an exception from the detached
// task, which is why the save catches and logs std::exception itself.
void FleetStore::startSave() { _saveSelectedRoomsetsAsync().detach(); }

// ---- F. save ----

base::async::Task<void> FleetStore::_saveSelectedRoomsetsAsync() {
  try {
    auto org = currentOrganizationCell_.peek();
    if (!org) co_return;
    const bool kioskOnly = _isKioskOnlyMode();
    const bool secure = _shouldUseSecureStorage();
    smartPrint(std::string("🔧 FleetStore: Save mode - isKioskOnly=") + selectionBoolText(kioskOnly) +
               ", useSecureStorage=" + selectionBoolText(secure));
    // Labels and count are taken before any await, so the log lines describe the selection as it
    // was when the save began.
    const std::string labels = labelsText(selectedRoomsets_.peek());
    const auto count = selectedRoomsets_.peek().size();
    if (kioskOnly) {
      logger().syncer("💾 FleetStore: Saving to JSON (Kiosk-only mode) - " + std::to_string(count) +
                      " roomsets selected: [" + labels + "]");
      co_await _saveToKioskConfigFile(true);
    } else if (secure) {
      base::json::Json value = base::json::Json::object();
      if (roomsetSelectionCache_) {
        base::json::Json cache = base::json::Json::object();
        for (const auto& [id, v] : *roomsetSelectionCache_) cache[id] = v;
        value["cache"] = std::move(cache);
      } else {
        // Null is written out so that the text still has a "cache" key and decodes as the first
        // stored form, meaning all selected.
        value["cache"] = nullptr;
      }
      const bool explicitSel = hasExplicitRoomsetSelection_.peek();
      // A typical result is {"cache":{"a":true,"b":false},"explicit":true}, which
      // decodeStoredSelection reads back unchanged.
      value["explicit"] = explicitSel;
      const std::string orgLabel = org->organizationLabel();
      const std::size_t entries = roomsetSelectionCache_ ? roomsetSelectionCache_->size() : 0;
      // The text is built before the coroutine suspends, so a selection change during the write
      // does not end up in it.
      co_await services_.secureStorage->write(selectedRoomsetsKey(orgLabel), value.dump());
      smartPrint("💾 FleetStore: Saved to SecureStorage - cache with " + std::to_string(entries) +
                 " entries (explicit: " + selectionBoolText(explicitSel) + ") for org \"" + orgLabel + "\": [" +
                 labels + "]");
    } else {
      logger().syncer("⚠️ FleetStore: Neither kiosk-only nor secureStorage mode - skipping save");
    }
  } catch (const std::exception& e) {
    logger().syncerError("Error saving selected roomsets", LogError(e));
  }
}

}  // namespace ulvi
