#pragma once

// The room that a button floating over every page (the support chat's) takes at the window's bottom edge,
// published by the one who places it: the page's bottom bar keeps `width` free before its version and makes
// itself tall enough for the button to stand in it and the page's margin above it, and a bottom sheet keeps a
// strip of `height` empty below its content, so the button covers nothing a person reads or presses. Zero while
// no such button shows.
#include "base/rx/observable.h"

namespace ui {

struct FloatingButtonRoom {
  int width = 0;      // kept free at the right of the bottom bar, before the version
  int height = 0;     // from the window's bottom edge up to the button's top
  bool left = false;  // the button stands at the left (beside an open dialog's actions): the room is kept there
  bool operator==(const FloatingButtonRoom&) const = default;
};

// The process's one value; read it in a reaction to follow it.
base::rx::Observable<FloatingButtonRoom>& floatingButtonRoom();

}  // namespace ui
