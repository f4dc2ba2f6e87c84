#pragma once

#include <cstdint>
#include <string>

namespace theme {

// A 32-bit ARGB colour.
struct Color {
  std::uint32_t argb = 0;

  constexpr int alpha() const { return int(argb >> 24 & 0xff); }
  constexpr int red() const { return int(argb >> 16 & 0xff); }
  constexpr int green() const { return int(argb >> 8 & 0xff); }
  constexpr int blue() const { return int(argb & 0xff); }
  // The same colour with alpha round(255 * opacity).
  Color withOpacity(double opacity) const;
  // "rgba(r,g,b,a)" with a in [0, 1], as GTK CSS reads it.
  std::string toCss() const;

  friend constexpr bool operator==(Color, Color) = default;
};

// Each channel interpolated linearly at t and rounded.
Color lerp(Color a, Color b, double t);

}  // namespace theme
