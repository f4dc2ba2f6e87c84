/*
 * Creates the shared observable at the first call, with zero room.
 */
#include "ulvi_common/presentation/ui/floating_button_room.h"

namespace ui {

base::rx::Observable<FloatingButtonRoom>& floatingButtonRoom() {
  // Function-local static: built before any caller can read it.
  static base::rx::Observable<FloatingButtonRoom> room{FloatingButtonRoom{}, "ui.floatingButtonRoom"};
  return room;
}

}  // namespace ui
