/*
 * Counts taps until a series completes or a pause breaks it.
 */
#include "ulvi_common/presentation/ui/tap_counter.h"

namespace ui {

bool RepeatedTapCounter::tap(std::chrono::system_clock::time_point now) {
  // Truncated to whole seconds: a gap of 3.9 s still continues the series.
  if (lastTap_ && std::chrono::duration_cast<std::chrono::seconds>(now - *lastTap_).count() > kMaxGapSeconds) {
    count_ = 0;
  }
  ++count_;
  lastTap_ = now;
  if (count_ < kTapsToTrigger) return false;
  count_ = 0;
  return true;
}

}  // namespace ui
