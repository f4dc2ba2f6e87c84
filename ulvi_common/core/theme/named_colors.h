#pragma once

// The palette's named colours (Material primaries at their 500 shade, darker ones at 700 to 800), for views that
// tell things apart by colour rather than by the theme's roles: log categories, state badges.

#include <string_view>

#include "ulvi_common/core/theme/color.h"

namespace theme {

enum class NamedColor {
  red,
  darkRed,
  pink,
  purple,
  deepPurple,
  lightPurple,
  indigo,
  blue,
  cyan,
  teal,
  green,
  lime,
  amber,
  orange,
  deepOrange,
  brown,
  grey,
  darkGrey,
};

Color namedColor(NamedColor name);

}  // namespace theme
