#pragma once

// EditRoomDialogStore: the one edit of a room that the room details dialog makes (its name and its spoken
// texts in English, French and Dutch), and its save on the room's own server. One per process; each dialog
// points it at its room when it opens.

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/editable_observable_room.h"

namespace ulvi {
class ObservableRoom;
namespace di {
class ServiceLocator;
}
namespace usecase {
class UpdateRoomUseCase;
}
}  // namespace ulvi

namespace tevra::admin::care_units {

class EditRoomDialogStore {
 public:
  // None: the service locator's, looked up at each save.
  explicit EditRoomDialogStore(std::shared_ptr<ulvi::usecase::UpdateRoomUseCase> updateRoom = {});
  EditRoomDialogStore(const EditRoomDialogStore&) = delete;
  EditRoomDialogStore& operator=(const EditRoomDialogStore&) = delete;

  // Tracked reads.
  bool isLoading() const { return isLoading_.get(); }
  const std::shared_ptr<EditableObservableRoom>& editedRoom() const { return editedRoom_.get(); }
  bool hasChanges() const;
  const std::shared_ptr<ulvi::ObservableRoom>& originRoom() const { return originRoom_.peek(); }

  // Actions. The setters do nothing before setEditedRoom.
  void setEditedRoom(std::shared_ptr<ulvi::ObservableRoom> room);
  void setOriginRoom(std::shared_ptr<ulvi::ObservableRoom> room);
  void setRoomName(std::string name);
  void setSpoketTextEng(std::string text);
  void setSpoketTextFr(std::string text);
  void setSpoketTextNl(std::string text);

  // Writes a new name into the room at once, then sends the room's update (position, label, external
  // identifier, the three spoken texts; never German). True when the server took it. A refused or failed
  // save puts the room's previous name back. False without an edited room.
  base::async::Task<bool> save();

 private:
  std::shared_ptr<ulvi::usecase::UpdateRoomUseCase> updateRoom_;
  base::rx::Observable<bool> isLoading_{false, "_EditRoomDialogStore._isLoading"};
  base::rx::Observable<std::shared_ptr<EditableObservableRoom>> editedRoom_{nullptr,
                                                                            "_EditRoomDialogStore._editedRoom"};
  base::rx::Observable<std::shared_ptr<ulvi::ObservableRoom>> originRoom_{nullptr, "_EditRoomDialogStore._originRoom"};
};

// A lazy singleton, unless one is registered already.
void registerEditRoomDialogStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::care_units
