#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/core/theme/color.h"

namespace theme {

struct TextStyle {
  std::string fontFamily;
  Color color;
  int fontWeight = 400;
  double letterSpacing = 0;  // logical pixels
  double fontSize = 14;      // logical pixels

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The fifteen named styles, each with the CSS class that carries it ("title-large", ...).
class TextTheme {
 public:
  enum Role {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
    kRoleCount
  };

  const TextStyle& operator[](Role r) const { return styles_[r]; }
  TextStyle& operator[](Role r) { return styles_[r]; }
  static std::string_view cssClass(Role r);

  // The toolkit's default text theme of a light theme (sizes, weights and spacings; no family).
  static TextTheme lightBase();

  friend bool operator==(const TextTheme&, const TextTheme&) = default;

 private:
  std::array<TextStyle, kRoleCount> styles_{};
};

// Every style of `base` in "Poppins", colour 0xFF140F11, with the program's weights, spacings and sizes.
TextTheme buildTextTheme(const TextTheme& base);

// Colours, sizes, spacings and weights interpolated at t; the family is a's below t = 0.5, else b's.
TextTheme lerp(const TextTheme& a, const TextTheme& b, double t);

}  // namespace theme
