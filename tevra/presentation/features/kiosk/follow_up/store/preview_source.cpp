#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"

#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::follow_up {

namespace {
// The room stays owned by this frame for the whole request.
base::async::Task<std::optional<std::string>> previewOf(RoomPtr room) { co_return co_await room->getPreview(); }
}  // namespace

PreviewSource roomPreviewSource() { return previewOf; }

base::async::Task<PreviewAnswer> askPreview(const PreviewSource& source, RoomPtr room) {
  PreviewAnswer answer;
  try {
    auto task = source(std::move(room));
    answer.text = co_await task;
  } catch (const ulvi::PreviewAccessDeniedException& e) {
    answer.denied = e.what();
  } catch (...) {
    answer.failure = std::current_exception();
  }
  co_return answer;
}

}  // namespace tevra::kiosk::follow_up
