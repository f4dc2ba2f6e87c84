/*
 * Works out dot centres from the box size on each call and gathers the dots a drag passes over. A
 * drag is a run of input calls closed by complete, which returns the dots in the order taken.
 */
#include "ulvi_common/presentation/login/smart/store/pattern_geometry.h"

#include <algorithm>
#include <cmath>

namespace ulvi {

PatternPoint patternDotCenter(int index, double width, double height, double marginRatio) {
  // In a box of 350 by 350 with ratio 0.1, m is 35 and the spacing 280 / 4 = 70, so centres stand
  // at 105, 175 and 245.
  const double m = marginRatio * width;
  const double divisor = kPatternDimension + 1;
  return {m + (width - 2 * m) / divisor * (index % kPatternDimension + 1),
          m + (height - 2 * m) / divisor * (index / kPatternDimension + 1)};
}

void PatternTracker::input(PatternPoint p, double width, double height) {
  pointer_ = p;
  for (int i = 0; i < kPatternDimension * kPatternDimension; ++i) {
    if (std::find(selected_.begin(), selected_.end(), i) != selected_.end()) continue;
    const PatternPoint c = patternDotCenter(i, width, height);
    if (std::hypot(p.x - c.x, p.y - c.y) < kDotReach) selected_.push_back(i);
  }
}

std::optional<std::vector<int>> PatternTracker::complete() {
  std::optional<std::vector<int>> out;
  if (!selected_.empty()) out = selected_;
  selected_.clear();
  pointer_.reset();
  return out;
}

}  // namespace ulvi
