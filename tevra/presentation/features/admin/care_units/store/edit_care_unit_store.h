#pragma once

// EditCareUnitStore: the edit care unit panel's state, one per process, set up at each opening and reset at
// each closing. Settings (name, time zone, three feature switches) are sent one change at a time, at once;
// each send builds its record from the live care unit just before it goes, with the one field replaced, so
// rights or report settings changed meanwhile by someone else are never sent back with old values. A
// success makes that record the origin; a failure sets back only the field it changed. The room order is a
// local list of the live room records (labels and switches stay live), sent only on saveRoomPositions.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/usecase/room/models/room_update_data.h"
#include "ulvi_common/domain/usecase/roomset/models/roomset_models.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::care_units {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

struct EditCareUnitStoreServices {
  // UpdateRoomsetUseCase (quiet: the panel says what failed): done when the server took the record.
  std::function<base::async::Task<ulvi::ChangeOutcome>(ulvi::usecase::RoomsetUpdateData)> updateRoomset;
  // UpdateRoomUseCase (quiet): done when the server took the room's new position.
  std::function<base::async::Task<ulvi::ChangeOutcome>(ulvi::usecase::RoomUpdateData)> updateRoom;
  std::function<bool()> isMakerAdmin;
  // The zone names offered; none: the time-zone database's.
  std::function<std::vector<std::string>()> zoneNames;
  // Keeps the synchronisation from overwriting positions just saved; none: RoomPositionUpdateBlocker.
  std::function<void()> markReordering;
};

// The rooms in dashboard order; rooms without a position last, in their given order.
std::vector<RoomPtr> roomsInDashboardOrder(std::vector<RoomPtr> rooms);
// By label in lower case, code unit by code unit; an unlabelled room counts as "" (first).
std::vector<RoomPtr> roomsAlphabetically(std::vector<RoomPtr> rooms);
// The room list after moving the room at `from` to `to`, `to` counted before the room is taken out (what a
// reorderable list reports for a drop). Out-of-range indexes leave the list as it is.
std::vector<RoomPtr> movedRoom(std::vector<RoomPtr> rooms, std::size_t from, std::size_t to);

class EditCareUnitStore {
 public:
  explicit EditCareUnitStore(EditCareUnitStoreServices services);
  ~EditCareUnitStore();
  EditCareUnitStore(const EditCareUnitStore&) = delete;
  EditCareUnitStore& operator=(const EditCareUnitStore&) = delete;

  std::shared_ptr<ulvi::ObservableRoomset> roomset() const { return roomset_.get(); }
  std::vector<std::string> timezones() const { return zones_.get(); }
  const std::optional<ulvi::usecase::RoomsetUpdateData>& editedRoomset() const { return edited_.get(); }
  const std::optional<ulvi::usecase::RoomsetUpdateData>& originRoomset() const { return origin_.get(); }
  bool hasChanges() const { return edited_.get() != origin_.get(); }
  bool isLoading() const { return loading_.get(); }
  const base::rx::ObservableList<RoomPtr>& localRooms() const { return localRooms_; }
  bool hasUnsavedPositionChanges() const { return unsavedPositions_.get(); }

  // Why `name` cannot be sent as the new name, or nothing: "" when there is nothing to send (blank after
  // trimming, or the current name), "tevra.care_unit_name_stock_prefix" for a leading "_" from someone who
  // is not a maker administrator.
  std::optional<std::string> nameProblem(const std::string& name) const;

  // Starts an opening; its number lets a closing panel reset only its own opening (a closed panel goes once
  // it has slid out, possibly after the next one opened).
  int initialize(std::shared_ptr<ulvi::ObservableRoomset> roomset);
  void endOpening(int opening);
  void reset();
  void setIsLoading(bool loading);

  // Each sends the live settings with one field replaced; done when the server took them, else why not.
  base::async::Task<ulvi::ChangeOutcome> editRoomsetName(std::string name);
  base::async::Task<ulvi::ChangeOutcome> editTimezone(std::string zone);
  base::async::Task<ulvi::ChangeOutcome> editRoomsetBedExitEnabled(bool enabled);
  base::async::Task<ulvi::ChangeOutcome> editRoomsetCloseFollowUpEnabled(bool enabled);
  base::async::Task<ulvi::ChangeOutcome> editRoomsetCloseFollowUpAlways(bool always);
  // Sends the edited settings as they stand.
  base::async::Task<ulvi::ChangeOutcome> editRoomset();

  void handleLocalRoomReorder(std::size_t oldIndex, std::size_t newIndex);
  void sortLocalRoomsAlphabetically();
  void discardLocalRoomPositions();
  // Sends the positions of the rooms whose place changed, all at once; done when every one was taken, else the
  // first failure's cause.
  base::async::Task<ulvi::ChangeOutcome> saveRoomPositions();

  // One "name: value" line per field.
  std::string toString() const;

 private:
  using Field = std::function<void(ulvi::usecase::RoomsetUpdateData&, const ulvi::usecase::RoomsetUpdateData&)>;
  enum class KeepOnFailure { no, yes };
  // Sends the live settings with `Member` set to `value`; a failure sets the member back from the origin,
  // unless `keep`. Defined and used in the .cpp only.
  template <auto Member, class Value>
  base::async::Task<ulvi::ChangeOutcome> editMember(Value value, KeepOnFailure keep = KeepOnFailure::no);
  // `apply` sets the new value on the record (its second argument is unused); `restore` copies the field from
  // the origin (the second argument) into the edited record.
  base::async::Task<ulvi::ChangeOutcome> editField(std::function<void(ulvi::usecase::RoomsetUpdateData&)> apply,
                                                   Field restore);
  base::async::Task<ulvi::ChangeOutcome> send(ulvi::usecase::RoomsetUpdateData data, Field restore);
  void resetEditedField(const Field& restore);
  std::vector<RoomPtr> currentRooms() const;
  void markReordering();

  EditCareUnitStoreServices services_;
  int opening_ = 0;
  base::rx::Observable<std::shared_ptr<ulvi::ObservableRoomset>> roomset_{nullptr, "EditCareUnitStore._roomset"};
  base::rx::Observable<std::optional<ulvi::usecase::RoomsetUpdateData>> origin_{std::nullopt,
                                                                                "EditCareUnitStore._originRoomset"};
  base::rx::Observable<std::optional<ulvi::usecase::RoomsetUpdateData>> edited_{std::nullopt,
                                                                                "EditCareUnitStore._editedRoomset"};
  base::rx::Observable<bool> loading_{false, "EditCareUnitStore.isLoading"};
  base::rx::Observable<std::vector<std::string>> zones_{{}, "EditCareUnitStore._timezones"};
  base::rx::ObservableList<RoomPtr> localRooms_{"EditCareUnitStore.localRooms"};
  base::rx::Observable<bool> unsavedPositions_{false, "EditCareUnitStore.hasUnsavedPositionChanges"};
};

// Registers the store as a lazy singleton over the locator's update use cases and user store.
void registerEditCareUnitStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::care_units
