#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/edit_room_dialog_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

namespace tevra::admin::care_units {

namespace {

// Puts back the record a rename replaced, unless the server sent a newer one meanwhile.
void undoRename(ulvi::ObservableRoom& room, const EditableObservableRoom::Applied& applied) {
  const ulvi::RoomSource* held = room.SourceDTO_Rooms().get(applied.key);
  if (!held || !(*held == applied.after)) return;
  base::rx::action("_EditRoomDialogStore.undoRename", [&] { room.SourceDTO_Rooms().set(applied.key, applied.before); });
}

}  // namespace

EditRoomDialogStore::EditRoomDialogStore(std::shared_ptr<ulvi::usecase::UpdateRoomUseCase> updateRoom)
    : updateRoom_(std::move(updateRoom)) {}

bool EditRoomDialogStore::hasChanges() const {
  const auto& edited = editedRoom_.get();
  return edited && edited->hasChanges();
}

void EditRoomDialogStore::setEditedRoom(std::shared_ptr<ulvi::ObservableRoom> room) {
  base::rx::action("_EditRoomDialogStore.setEditedRoom", [&] {
    editedRoom_.set(room ? std::make_shared<EditableObservableRoom>(std::move(room)) : nullptr);
  });
}

void EditRoomDialogStore::setOriginRoom(std::shared_ptr<ulvi::ObservableRoom> room) {
  base::rx::action("_EditRoomDialogStore.setOriginRoom", [&] { originRoom_.set(std::move(room)); });
}

void EditRoomDialogStore::setRoomName(std::string name) {
  if (auto edited = editedRoom_.peek()) edited->setCustomLabel(std::move(name));
}

void EditRoomDialogStore::setSpoketTextEng(std::string text) {
  if (auto edited = editedRoom_.peek()) edited->setSpokenTextEn(std::move(text));
}

void EditRoomDialogStore::setSpoketTextFr(std::string text) {
  if (auto edited = editedRoom_.peek()) edited->setSpokenTextFr(std::move(text));
}

void EditRoomDialogStore::setSpoketTextNl(std::string text) {
  if (auto edited = editedRoom_.peek()) edited->setSpokenTextNl(std::move(text));
}

base::async::Task<bool> EditRoomDialogStore::save() {
  // Held for the whole save: a new dialog may point the store at another room meanwhile.
  auto edited = editedRoom_.peek();
  if (!edited) co_return false;
  base::rx::action("_EditRoomDialogStore.save", [&] { isLoading_.set(true); });
  std::optional<EditableObservableRoom::Applied> applied;
  bool ok = false;
  try {
    applied = edited->applyChangesToOriginal();
    auto data = ulvi::usecase::RoomUpdateData::fromObservableRoom(edited->room());
    const ulvi::SpokenTextOver texts = edited->spokenTextOverrides();
    data.spokenTextOverride = ulvi::usecase::RoomUpdateMultilingualSpokenTextOverride{
        .en = texts.spokenTextEn, .fr = texts.spokenTextFr, .nl = texts.spokenTextNl};
    auto useCase =
        updateRoom_ ? updateRoom_ : ulvi::di::ServiceLocator::current().get<ulvi::usecase::UpdateRoomUseCase>();
    auto updating = useCase->execute(std::move(data));
    ok = (co_await updating).success;
  } catch (...) {
    ok = false;
  }
  if (!ok && applied) undoRename(*edited->room(), *applied);
  base::rx::action("_EditRoomDialogStore.save", [&] { isLoading_.set(false); });
  co_return ok;
}

void registerEditRoomDialogStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<EditRoomDialogStore>([] { return std::make_shared<EditRoomDialogStore>(); });
}

}  // namespace tevra::admin::care_units
