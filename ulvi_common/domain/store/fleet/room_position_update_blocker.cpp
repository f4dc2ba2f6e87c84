/*
 * Compares the clock with one static time stamp, which each new marking overwrites and so restarts
 * the window.
 */
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"

#include "base/sys/clock.h"

namespace ulvi {

std::optional<std::chrono::system_clock::time_point> RoomPositionUpdateBlocker::_lastReorderTime;

void RoomPositionUpdateBlocker::markReorderingHappened() { _lastReorderTime = base::sys::Clock::current().now(); }

bool RoomPositionUpdateBlocker::shouldBlockPositionUpdates() {
  if (!_lastReorderTime) return false;
  // Truncation keeps the limit at exactly 5 s: 4.9 s counts as 4 and blocks, 5.0 s does not.
  const auto since =
      std::chrono::duration_cast<std::chrono::seconds>(base::sys::Clock::current().now() - *_lastReorderTime);
  return since < kBlockWindow;
}

void RoomPositionUpdateBlocker::resetForTesting() { _lastReorderTime.reset(); }

}  // namespace ulvi
