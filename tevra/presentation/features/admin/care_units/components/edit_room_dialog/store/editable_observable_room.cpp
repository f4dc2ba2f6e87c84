/*
 * Keeps a dialog's unsaved edits in front of a live room: reads combine the edit with whatever the
 * room holds at that moment, and each setter changes one field inside a named action.
 * applyChangesToOriginal is the one step that writes to the room's records, and it carries over
 * the label alone; edited spoken texts are read out through spokenTextOverrides instead.
 */
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/store/editable_observable_room.h"

#include <utility>
#include <variant>

#include "base/rx/batch.h"

namespace tevra::admin::care_units {

EditableObservableRoom::EditableObservableRoom(std::shared_ptr<ulvi::ObservableRoom> room) : room_(std::move(room)) {}

std::optional<std::string> EditableObservableRoom::label() const {
  if (const auto& custom = customLabel_.get()) return custom;
  return room_->label();
}

bool EditableObservableRoom::isLabelModified() const {
  const auto& custom = customLabel_.get();
  // Typing the present name back is no change: with the room at "A", a custom "A" gives false and
  // "B" gives true. The comparison is with the live label, so the answer can flip when the room
  // itself is renamed.
  return custom.has_value() && custom != room_->label();
}

bool EditableObservableRoom::isSpokenTextModified() const {
  return !spokenTextEn_.get().empty() || !spokenTextFr_.get().empty() || !spokenTextNl_.get().empty();
}

ulvi::SpokenTextOver EditableObservableRoom::spokenTextOverrides() const {
  const ulvi::SpokenTextOver current = room_->spokenTextOverrides();
  auto pick = [](const std::string& edited, const std::string& held) { return edited.empty() ? held : edited; };
  return {pick(spokenTextEn_.get(), current.spokenTextEn), pick(spokenTextFr_.get(), current.spokenTextFr),
          pick(spokenTextNl_.get(), current.spokenTextNl)};
}

void EditableObservableRoom::setCustomLabel(std::optional<std::string> label) {
  base::rx::action("_EditableObservableRoom.setCustomLabel", [&] { customLabel_.set(std::move(label)); });
}

void EditableObservableRoom::setSpokenTextEn(std::string text) {
  base::rx::action("_EditableObservableRoom.setSpokenTextEn", [&] { spokenTextEn_.set(std::move(text)); });
}

void EditableObservableRoom::setSpokenTextFr(std::string text) {
  base::rx::action("_EditableObservableRoom.setSpokenTextFr", [&] { spokenTextFr_.set(std::move(text)); });
}

void EditableObservableRoom::setSpokenTextNl(std::string text) {
  base::rx::action("_EditableObservableRoom.setSpokenTextNl", [&] { spokenTextNl_.set(std::move(text)); });
}

std::optional<EditableObservableRoom::Applied> EditableObservableRoom::applyChangesToOriginal() {
  if (!isLabelModified()) return std::nullopt;
  const ulvi::BestRoom best = room_->getBest();
  if (!best.room || !best.key) return std::nullopt;
  ulvi::RoomSource renamed = std::visit(
      [&](const auto& r) -> ulvi::RoomSource { return r.copyWith({.label = customLabel_.peek()}); }, *best.room);
  // Filled before the write, because the action below moves `renamed` away and `after` needs its
  // own copy.
  Applied applied{*best.key, *best.room, renamed};
  base::rx::action("_EditableObservableRoom.applyChangesToOriginal",
                   [&] { room_->SourceDTO_Rooms().set(*best.key, std::move(renamed)); });
  return applied;
}

}  // namespace tevra::admin::care_units
