#pragma once

// The room details dialog's two saves: the move of the room to another care unit (by its display label)
// and the room's three spoken texts. Each answers what the dialog shows; the dialog shows it only while it
// is still open.

#include <memory>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/core/stores/tevra_popup_type.h"

namespace ulvi {
class CurrentOrganizationInterface;
class ObservableOrganization;
class ObservableRoom;
namespace usecase {
class MoveRoomToRoomsetUseCase;
}
}  // namespace ulvi

namespace tevra::admin::care_units {
class EditRoomDialogStore;
}

namespace tevra::kiosk::details {

struct SaveOutcome {
  bool success = false;
  // A translation key, or the use case's own words for a refused move.
  std::string message;
  ulvi::TevraPopupType type = ulvi::TevraPopupType::error;
};

// Moves `room` to the first care unit of the current organization whose display label is `label`.
base::async::Task<SaveOutcome> saveRoomSetChange(std::shared_ptr<ulvi::ObservableRoom> room, std::string label,
                                                 std::shared_ptr<ulvi::CurrentOrganizationInterface> fleet,
                                                 std::shared_ptr<ulvi::usecase::MoveRoomToRoomsetUseCase> move);

// Re-announces the organization's care units (same list, once more), so every list of them rebuilds.
void reannounceRoomsets(ulvi::ObservableOrganization& org);

// Sets the three texts on the edit and saves it.
base::async::Task<SaveOutcome> saveSpokenTextOverrides(std::shared_ptr<admin::care_units::EditRoomDialogStore> store,
                                                       std::string en, std::string fr, std::string nl);

}  // namespace tevra::kiosk::details
