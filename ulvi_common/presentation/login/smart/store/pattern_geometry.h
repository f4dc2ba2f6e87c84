#pragma once

// The pattern control's grid and drawing, without a widget: where the 3 by 3 dots stand in a box, which dot a
// pointer takes, and the dots collected during one drag. A dot is taken only when a pointer position lands
// strictly within kDotReach of its centre; a dot already taken is never taken again.
#include <optional>
#include <vector>

namespace ulvi {

struct PatternPoint {
  double x = 0;
  double y = 0;
};

inline constexpr int kPatternDimension = 3;
inline constexpr double kPatternSide = 350;
inline constexpr double kPatternMarginRatio = 0.1;
inline constexpr double kDotReach = 28;

// Centre of dot `index` (row × 3 + column) in a box of width × height. The margin is taken from the width on
// both axes, and the outer dots stand one spacing inside it.
PatternPoint patternDotCenter(int index, double width, double height, double marginRatio = kPatternMarginRatio);

class PatternTracker {
 public:
  // A pointer position of the drag, in the box's coordinates; may take one dot.
  void input(PatternPoint p, double width, double height);
  // The drag ended: the dots taken (none when no dot was), and the tracker is empty again.
  std::optional<std::vector<int>> complete();

  const std::vector<int>& selected() const { return selected_; }
  const std::optional<PatternPoint>& pointer() const { return pointer_; }

 private:
  std::vector<int> selected_;
  std::optional<PatternPoint> pointer_;
};

}  // namespace ulvi
