/*
 * Maps each palette name to a fixed, fully opaque colour through a single switch, without any
 * state or dependence on the current theme.
 */
#include "ulvi_common/core/theme/named_colors.h"

namespace theme {

Color namedColor(NamedColor name) {
  switch (name) {
    case NamedColor::red:
      return {0xFFF44336};
    case NamedColor::darkRed:
      return {0xFFC62828};
    case NamedColor::pink:
      return {0xFFE91E63};
    case NamedColor::purple:
      return {0xFF9C27B0};
    case NamedColor::deepPurple:
      return {0xFF673AB7};
    case NamedColor::lightPurple:
      return {0xFFBA68C8};
    case NamedColor::indigo:
      return {0xFF3F51B5};
    case NamedColor::blue:
      return {0xFF2196F3};
    case NamedColor::cyan:
      return {0xFF00BCD4};
    case NamedColor::teal:
      return {0xFF009688};
    case NamedColor::green:
      return {0xFF4CAF50};
    case NamedColor::lime:
      return {0xFFCDDC39};
    case NamedColor::amber:
      return {0xFFFFC107};
    case NamedColor::orange:
      return {0xFFFF9800};
    case NamedColor::deepOrange:
      return {0xFFFF5722};
    case NamedColor::brown:
      return {0xFF795548};
    case NamedColor::grey:
      return {0xFF9E9E9E};
    // Leaves the switch for the final return, which also serves values outside the enum. There is
    // no default case, so a new name added without its own case would come out as this grey,
    // though compilers can warn about it.
    case NamedColor::darkGrey:
      break;
  }
  return {0xFF616161};
}

}  // namespace theme
