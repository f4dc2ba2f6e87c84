/*
 * Picks modal sizes and dialog corner radii from the screen's width, using the theme's width
 * classes except for a general dialog's limit of 1000.
 */
#include "ulvi_common/core/extensions/modal_window_size.h"

#include "ulvi_common/core/theme/width_class.h"

namespace ulvi {

WindowSize modalWindowSize(bool centred, WindowSize screen, std::optional<double> width) {
  using theme::WidthClass;
  // A width that has no class is treated as sizeM, which fills the screen's width.
  const auto cls = theme::widthClassOf(screen.width).value_or(WidthClass::sizeM);
  const bool wide = cls == WidthClass::sizeXl || cls == WidthClass::sizeXXl;
  WindowSize out;
  if (width) {
    out.width = *width;
  } else if (centred) {
    out.width = wide ? screen.width * 0.6 : screen.width;
  } else {
    out.width = cls == WidthClass::sizeM ? screen.width : screen.width * 0.6;
  }
  // A given width leaves the height rule alone: centred on a 1200 x 800 screen with width 500, the
  // result is 500 x 640.
  out.height = centred && wide ? screen.height * 0.8 : screen.height;
  return out;
}

double dialogCornerRadius(DialogPlacement placement, double screenWidth) {
  switch (placement) {
    case DialogPlacement::side:
      return 0;
    case DialogPlacement::centred:
      return theme::sizeM(screenWidth) ? 0 : 16;
    case DialogPlacement::general:
      break;
  }
  return screenWidth < 1000 ? 0 : 16;
}

}  // namespace ulvi
