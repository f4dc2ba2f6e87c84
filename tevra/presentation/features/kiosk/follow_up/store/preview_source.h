#pragma once

// Where the follow-up stores get a room's preview text from: the room's own preview action by default
// (a 403 fails with ulvi::PreviewAccessDeniedException, every other failure answers nothing).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk::follow_up {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;
using PreviewSource = std::function<base::async::Task<std::optional<std::string>>(RoomPtr)>;

// ObservableRoom::getPreview of the given room.
PreviewSource roomPreviewSource();

}  // namespace tevra::kiosk::follow_up
