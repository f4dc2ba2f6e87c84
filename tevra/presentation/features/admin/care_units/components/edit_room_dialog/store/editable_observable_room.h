#pragma once

// An edit of one room: only what was changed (a new name, new spoken texts); everything else is answered by
// the room itself, live.

#include <memory>
#include <optional>
#include <string>

#include "base/rx/observable.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace tevra::admin::care_units {

class EditableObservableRoom {
 public:
  explicit EditableObservableRoom(std::shared_ptr<ulvi::ObservableRoom> room);
  EditableObservableRoom(const EditableObservableRoom&) = delete;
  EditableObservableRoom& operator=(const EditableObservableRoom&) = delete;

  const std::shared_ptr<ulvi::ObservableRoom>& room() const { return room_; }

  // Tracked reads.
  std::optional<std::string> label() const;
  std::shared_ptr<ulvi::ObservableRoomset> roomset() const { return room_->roomset(); }
  const std::optional<std::string>& customLabel() const { return customLabel_.get(); }
  bool isLabelModified() const;
  bool isSpokenTextModified() const;
  bool hasChanges() const { return isLabelModified() || isSpokenTextModified(); }
  // Per language the edited text, or the room's current one where that language was not edited.
  ulvi::SpokenTextOver spokenTextOverrides() const;

  std::optional<std::string> oid() const { return room_->oid(); }
  std::optional<std::string> roomOid() const { return room_->roomOid(); }
  std::optional<std::string> serial() const { return room_->serial(); }
  bool enabled() const { return room_->enabled(); }
  bool bedexit_enabled() const { return room_->bedexit_enabled(); }
  bool nobedreturn_enabled() const { return room_->nobedreturn_enabled(); }
  bool longtermmissing_enabled() const { return room_->longtermmissing_enabled(); }
  bool wandering_enabled() const { return room_->wandering_enabled(); }
  bool followup_enabled() const { return room_->followup_enabled(); }
  std::optional<std::int64_t> currentDashboardPosition() const { return room_->currentDashboardPosition(); }

  // Actions. An empty spoken text means that language is not edited.
  void setCustomLabel(std::optional<std::string> label);
  void setSpokenTextEn(std::string text);
  void setSpokenTextFr(std::string text);
  void setSpokenTextNl(std::string text);

  // What applyChangesToOriginal replaced, so that a refused save can put it back.
  struct Applied {
    std::string key;
    ulvi::RoomSource before;
    ulvi::RoomSource after;
  };
  // Writes a modified name into the room's best record at once, so the room shows it; nothing else.
  std::optional<Applied> applyChangesToOriginal();

 private:
  std::shared_ptr<ulvi::ObservableRoom> room_;
  base::rx::Observable<std::optional<std::string>> customLabel_{std::nullopt, "_EditableObservableRoom._customLabel"};
  base::rx::Observable<std::string> spokenTextEn_{std::string(), "_EditableObservableRoom._spokenTextEn"};
  base::rx::Observable<std::string> spokenTextFr_{std::string(), "_EditableObservableRoom._spokenTextFr"};
  base::rx::Observable<std::string> spokenTextNl_{std::string(), "_EditableObservableRoom._spokenTextNl"};
};

}  // namespace tevra::admin::care_units
