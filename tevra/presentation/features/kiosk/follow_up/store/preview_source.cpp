#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"

#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::follow_up {

namespace {
// The room stays owned by this frame for the whole request.
base::async::Task<std::optional<std::string>> previewOf(RoomPtr room) { co_return co_await room->getPreview(); }
}  // namespace

PreviewSource roomPreviewSource() { return previewOf; }

}  // namespace tevra::kiosk::follow_up
