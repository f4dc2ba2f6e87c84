#pragma once

// The pattern-lock input of the kiosk logins: a 350 by 350 square with a 3 by 3 grid of dots over which a person
// drags the mouse or a finger. The dots touched, in order, go to `onComplete` when the drag ends (the release, or
// the pointer leaving the square, which ends the pattern at the last dot); a drag that touched no dot hands on
// nothing. The style class "error" draws the selection in red (patterns that did not match).
#include <functional>
#include <memory>
#include <vector>

namespace Gtk {
class Widget;
}

namespace ulvi {

struct PatternInputOptions {
  std::function<void(std::vector<int> pattern)> onComplete{};
};

// Named "pattern_input".
std::unique_ptr<Gtk::Widget> makePatternInput(PatternInputOptions options);

}  // namespace ulvi
