#pragma once

// CareUnitsStore: the care units screen's list, one per process. It follows the current organization's
// roomsets, leaves out those deleted through it (for the life of the process, also when a later sync still
// reports them) and those the search text does not find; the screen then hides the stock units ("_…").
// Deletion goes through the injected use case, which also removes the unit from the organization's records.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/rx/observable_set.h"

namespace ulvi {
class ObservableRoomset;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::care_units {

using RoomsetPtr = std::shared_ptr<ulvi::ObservableRoomset>;

// The name a card or row shows: the label, else the oid.
std::string careUnitDisplayName(const ulvi::ObservableRoomset& roomset);
// The name element keys, dialog texts and usage events use: the label, else the roomset oid.
std::string careUnitKeyName(const ulvi::ObservableRoomset& roomset);
// The identifier a deletion sends: the roomset oid, else the oid.
std::string careUnitIdentifier(const ulvi::ObservableRoomset& roomset);
// A unit with rooms cannot be deleted from the list.
bool canDeleteCareUnit(const ulvi::ObservableRoomset& roomset);
// Stock units: a label that begins with "_".
bool isStockCareUnit(const ulvi::ObservableRoomset& roomset);

// The units whose lower-cased label contains the lower-cased query (not trimmed; a missing label is the empty
// text), in the given order.
std::vector<RoomsetPtr> filterRoomsets(const std::vector<RoomsetPtr>& all, std::string_view query);
// `filtered` without the stock units.
std::vector<RoomsetPtr> shownCareUnits(const std::vector<RoomsetPtr>& filtered);

// How a deletion ended.
enum class CareUnitDeletion {
  deleted,
  holdsRooms,  // the server refused: the unit still holds rooms
  failed,      // any other failure, already reported by the use case
};

struct CareUnitsStoreServices {
  // The current organization's roomset list (tracked reads), null without a current organization.
  std::function<std::shared_ptr<base::rx::ObservableList<RoomsetPtr>>()> roomsets;
  // DeleteRoomSetUseCase.
  std::function<base::async::Task<CareUnitDeletion>(std::string)> deleteRoomset;
};

class CareUnitsStore {
 public:
  explicit CareUnitsStore(CareUnitsStoreServices services);
  ~CareUnitsStore();
  CareUnitsStore(const CareUnitsStore&) = delete;
  CareUnitsStore& operator=(const CareUnitsStore&) = delete;

  const base::rx::ObservableList<RoomsetPtr>& filteredRoomsets() const { return filtered_; }
  std::string searchQuery() const { return query_.get(); }
  bool isLoading() const { return loading_.get(); }
  // The organization's roomsets without those deleted through this store.
  std::vector<RoomsetPtr> allRoomsets() const;

  // Follows the current organization and its roomset list until dispose().
  void initialize();
  void dispose();
  void setSearchQuery(std::string query);
  void refreshRoomsets();
  void setLoading(bool loading);
  // Deletes the unit by careUnitIdentifier; on success both its roomset oid and its oid are remembered, so the
  // unit stays out of the list whichever identifier a later record carries. A failure calls `onError` with the
  // translation key to show, or an empty one when the use case has shown it already.
  base::async::Task<void> deleteRoomset(std::function<void(const std::string&)> onError,
                                        std::function<void()> onSuccess, RoomsetPtr roomset);

 private:
  void filter();

  CareUnitsStoreServices services_;
  base::rx::ObservableList<RoomsetPtr> filtered_{"CareUnitsStore.filteredRoomsets"};
  base::rx::Observable<std::string> query_{std::string(), "CareUnitsStore.searchQuery"};
  base::rx::Observable<bool> loading_{false, "CareUnitsStore.isLoading"};
  base::rx::ObservableSet<std::string> deleted_{"CareUnitsStore.deletedRoomsets"};
  base::rx::Disposer organizationReaction_;
  base::rx::Disposer roomsetsReaction_;
};

// Registers the store as a lazy singleton over the locator's fleet store and roomset deletion use case.
void registerCareUnitsStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::care_units
