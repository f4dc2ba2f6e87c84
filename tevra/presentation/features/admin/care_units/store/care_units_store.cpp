/*
 * Derives a searchable list of roomsets from the current organization and deletes units from it.
 * The source list passes through allRoomsets, which drops the deleted units, and then
 * filterRoomsets, which applies the query; the result replaces filtered_ as a whole. Source
 * changes, a new query, a refresh and a successful deletion all lead to the same filter(), so it
 * can run repeatedly without harm. Stock units remain in filtered_ and are removed separately by
 * shownCareUnits.
 */
#include "tevra/presentation/features/admin/care_units/store/care_units_store.h"

#include <glib.h>

#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"

namespace tevra::admin::care_units {

namespace {

// Case folding of UTF-8 texts ("UNITÉ" finds "Unité").
std::string lowered(std::string_view text) {
  // The length is passed because a string_view need not end in a null character. GLib allocates
  // the result, so it is copied into a std::string and released with g_free.
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(down ? down : "");
  g_free(down);
  return out;
}

// Not a capturing lambda: the coroutine outlives the call that starts it.
base::async::Task<CareUnitDeletion> deleteThrough(std::shared_ptr<ulvi::usecase::DeleteRoomSetUseCase> useCase,
                                                  std::string id) {
  if (!useCase) co_return CareUnitDeletion::failed;
  auto result = co_await useCase->execute(std::move(id));
  if (result.success) co_return CareUnitDeletion::deleted;
  // holdsRooms is looked at only once success is ruled out; it separates a refusal the user can
  // resolve from other failures.
  co_return result.holdsRooms ? CareUnitDeletion::holdsRooms : CareUnitDeletion::failed;
}

}  // namespace

std::string careUnitDisplayName(const ulvi::ObservableRoomset& roomset) {
  auto label = roomset.label();
  return label ? *label : roomset.oid();
}

std::string careUnitKeyName(const ulvi::ObservableRoomset& roomset) {
  auto label = roomset.label();
  return label ? *label : roomset.roomsetOid().value_or(std::string());
}

std::string careUnitIdentifier(const ulvi::ObservableRoomset& roomset) {
  auto id = roomset.roomsetOid();
  // An empty roomset oid is treated like a missing one, so a deletion then goes out with the plain
  // oid.
  return id && !id->empty() ? *id : roomset.oid();
}

bool canDeleteCareUnit(const ulvi::ObservableRoomset& roomset) {
  auto rooms = roomset.rooms();
  // A unit whose room list is null counts as having no rooms and may be deleted.
  return !rooms || rooms->empty();
}

bool isStockCareUnit(const ulvi::ObservableRoomset& roomset) {
  auto label = roomset.label();
  return label && !label->empty() && label->front() == '_';
}

std::vector<RoomsetPtr> filterRoomsets(const std::vector<RoomsetPtr>& all, std::string_view query) {
  if (query.empty()) return all;
  // From here on a unit without a label cannot match, as the needle is not empty; with an empty
  // query it was kept by the early return.
  const std::string needle = lowered(query);
  std::vector<RoomsetPtr> out;
  for (const auto& roomset : all)
    if (lowered(roomset->label().value_or(std::string())).find(needle) != std::string::npos) out.push_back(roomset);
  return out;
}

std::vector<RoomsetPtr> shownCareUnits(const std::vector<RoomsetPtr>& filtered) {
  std::vector<RoomsetPtr> out;
  for (const auto& roomset : filtered)
    if (!isStockCareUnit(*roomset)) out.push_back(roomset);
  return out;
}

CareUnitsStore::CareUnitsStore(CareUnitsStoreServices services) : services_(std::move(services)) {}

CareUnitsStore::~CareUnitsStore() = default;

std::vector<RoomsetPtr> CareUnitsStore::allRoomsets() const {
  auto list = services_.roomsets ? services_.roomsets() : nullptr;
  if (!list) return {};
  std::vector<RoomsetPtr> out;
  for (const auto& roomset : list->items()) {
    const auto roomsetOid = roomset->roomsetOid();
    // Either identifier is enough to leave the unit out, so a record that arrives without its
    // roomset oid is still recognized by its oid.
    if (deleted_.contains(roomset->oid()) || (roomsetOid && deleted_.contains(*roomsetOid))) continue;
    out.push_back(roomset);
  }
  return out;
}

void CareUnitsStore::initialize() {
  // The organization's list (a new one with a new current organization), and every change of its content.
  organizationReaction_ = base::rx::reaction([this] { return services_.roomsets ? services_.roomsets() : nullptr; },
                                             [this] { filter(); }, {.name = "CareUnitsStore.organization"});
  roomsetsReaction_ = base::rx::reaction(
      [this]() -> std::vector<RoomsetPtr> {
        // Returning the items, not just the list pointer, makes this reaction depend on the
        // content; the one above watches which list is current.
        auto list = services_.roomsets ? services_.roomsets() : nullptr;
        return list ? list->items() : std::vector<RoomsetPtr>{};
      },
      [this] { filter(); }, {.name = "CareUnitsStore.roomSets"});
  // Fills the list at once instead of waiting for the first change.
  filter();
}

void CareUnitsStore::dispose() {
  // Both reactions capture this store. Once they are disposed, the list changes only through a
  // search, a refresh, a deletion or a new initialize.
  organizationReaction_.dispose();
  roomsetsReaction_.dispose();
}

void CareUnitsStore::setSearchQuery(std::string query) {
  base::rx::action("CareUnitsStore.setSearchQuery", [&] {
    // The query must be set before filter() runs, because filter() peeks at it; in the other order
    // the list would show the previous search.
    query_.set(std::move(query));
    filter();
  });
}

void CareUnitsStore::refreshRoomsets() { filter(); }

void CareUnitsStore::setLoading(bool loading) { loading_.set(loading); }

void CareUnitsStore::filter() {
  base::rx::action("CareUnitsStore._filterRoomsets",
                   [&] { filtered_.replaceAll(filterRoomsets(allRoomsets(), query_.peek())); });
}

base::async::Task<void> CareUnitsStore::deleteRoomset(std::function<void(const std::string&)> onError,
                                                      std::function<void()> onSuccess, RoomsetPtr roomset) {
  if (!roomset) co_return;
  // Computed once before the await, so the value sent is also the value remembered below, even if
  // the record's identifiers change during the request.
  const std::string identifier = careUnitIdentifier(*roomset);
  setLoading(true);
  CareUnitDeletion outcome = CareUnitDeletion::failed;
  bool reported = true;  // the use case shows its own failures
  try {
    if (services_.deleteRoomset) {
      outcome = co_await services_.deleteRoomset(identifier);
    } else {
      reported = false;
    }
  } catch (...) {
    outcome = CareUnitDeletion::failed;
    // An exception means the use case may not have shown anything, so the general message is
    // wanted; the same holds when no deletion service is set.
    reported = false;
  }
  const bool done = outcome == CareUnitDeletion::deleted;
  if (done) {
    base::rx::action("CareUnitsStore.deleteRoomset", [&] {
      deleted_.insert(roomset->oid());
      if (auto roomsetOid = roomset->roomsetOid()) deleted_.insert(*roomsetOid);
      deleted_.insert(identifier);
      // The source list may still contain the unit, so it has to be filtered again for the new
      // entries in deleted_ to take effect.
      filter();
    });
  }
  // Cleared before the callbacks, so they already see isLoading() as false. They also run outside
  // the try, so an exception thrown by onSuccess is not mistaken for a failed deletion.
  setLoading(false);
  if (done) {
    if (onSuccess) onSuccess();
  } else if (onError) {
    if (outcome == CareUnitDeletion::holdsRooms) {
      onError("tevra.care_unit.cannot_delete_with_rooms_remove_first");
    } else {
      // The empty text tells the caller to show nothing more; the key is passed when the service
      // was missing or threw.
      onError(reported ? std::string() : std::string("tevra.something_went_wrong"));
    }
  }
}

void registerCareUnitsStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<CareUnitsStore>([&locator] {
    CareUnitsStoreServices s;
    // Evaluated anew on each call, which lets the reactions notice a change of organization; a
    // list captured at registration would stay with the old one.
    s.roomsets = [&locator]() -> ulvi::RoomsetListPtr {
      auto fleet = locator.tryGet<ulvi::FleetStore>();
      auto organization = fleet ? fleet->currentOrganization() : nullptr;
      return organization ? organization->roomSets() : nullptr;
    };
    s.deleteRoomset = [&locator](std::string id) {
      return deleteThrough(locator.tryGet<ulvi::usecase::DeleteRoomSetUseCase>(), std::move(id));
    };
    return std::make_shared<CareUnitsStore>(std::move(s));
  });
}

}  // namespace tevra::admin::care_units
