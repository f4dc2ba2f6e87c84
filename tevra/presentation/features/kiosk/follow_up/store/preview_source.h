#pragma once

// Where the follow-up stores get a room's preview text from: the room's own preview action by default
// (a 403 fails with ulvi::PreviewAccessDeniedException, every other failure answers nothing).
#include <exception>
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

// One request's outcome: the text, a refusal (403, with its message) or another failure; never throws.
struct PreviewAnswer {
  std::optional<std::string> text;
  std::optional<std::string> denied;
  std::exception_ptr failure;
};
base::async::Task<PreviewAnswer> askPreview(const PreviewSource& source, RoomPtr room);

}  // namespace tevra::kiosk::follow_up
