/*
 * Produces the text styles of all roles in two steps: lightBase() gives a plain scale, and
 * buildTextTheme() lays the program's font, colour, weights and some spacings and sizes over it.
 * The tables here are indexed by Role, so their rows must stay in the order of that enum. lerp()
 * blends two finished themes role by role.
 */
#include "ulvi_common/core/theme/text_theme.h"

#include <cmath>

namespace theme {
namespace {

struct Override {
  int weight;
  // Optional because 0 is a real value: headlineMedium sets its spacing to 0, while displaySmall
  // leaves the base's alone.
  std::optional<double> letterSpacing;  // empty: keep the base's
  std::optional<double> size;           // empty: keep the base's
};

constexpr std::array<std::string_view, TextTheme::kRoleCount> kClasses = {
    "display-large",  "display-medium", "display-small", "headline-large", "headline-medium",
    "headline-small", "title-large",    "title-medium",  "title-small",    "body-large",
    "body-medium",    "body-small",     "label-large",   "label-medium",   "label-small"};

// Example: titleLarge has weight 400, spacing 0 and size 22 in the base, and ends up with 600,
// 0.15 and 16.
const std::array<Override, TextTheme::kRoleCount>& overrides() {
  static const std::array<Override, TextTheme::kRoleCount> table = {{
      {300, -1.5, {}},  // displayLarge
      {300, -0.5, {}},  // displayMedium
      {400, {}, {}},    // displaySmall
      {600, {}, 32},    // headlineLarge
      {400, 0, {}},     // headlineMedium
      {600, {}, 16},    // headlineSmall
      {600, 0.15, 16},  // titleLarge
      {600, 0.15, 16},  // titleMedium
      {600, 0.1, 14},   // titleSmall
      {400, 0.5, 16},   // bodyLarge
      {400, 0.25, 14},  // bodyMedium
      {400, 0.4, 12},   // bodySmall
      {500, 0.1, 14},   // labelLarge
      {500, 0.5, 12},   // labelMedium
      {500, 0.5, 11},   // labelSmall
  }};
  return table;
}

}  // namespace

std::string_view TextTheme::cssClass(Role r) { return kClasses[r]; }

TextTheme TextTheme::lightBase() {
  // {weight, letter spacing, size} of the toolkit's current type scale.
  static const std::array<std::array<double, 3>, kRoleCount> scale = {{
      {400, -0.25, 57},
      {400, 0, 45},
      {400, 0, 36},
      {400, 0, 32},
      {400, 0, 28},
      {400, 0, 24},
      {400, 0, 22},
      {500, 0.15, 16},
      {500, 0.1, 14},
      {400, 0.5, 16},
      {400, 0.25, 14},
      {400, 0.4, 12},
      {500, 0.1, 14},
      {500, 0.5, 12},
      {500, 0.5, 11},
  }};
  TextTheme t;
  for (int r = 0; r < kRoleCount; ++r) {
    t.styles_[r] = TextStyle{"", Color{0xDD000000}, static_cast<int>(scale[r][0]), scale[r][1], scale[r][2]};
  }
  return t;
}

TextTheme buildTextTheme(const TextTheme& base) {
  // Works on a copy, so the base is unchanged and whatever an override leaves empty carries over
  // from it.
  TextTheme out = base;
  for (int r = 0; r < TextTheme::kRoleCount; ++r) {
    const auto role = static_cast<TextTheme::Role>(r);
    const Override& o = overrides()[r];
    TextStyle& s = out[role];
    s.fontFamily = "Poppins";
    s.color = Color{0xFF140F11};
    s.fontWeight = o.weight;
    if (o.letterSpacing) s.letterSpacing = *o.letterSpacing;
    if (o.size) s.fontSize = *o.size;
  }
  return out;
}

TextTheme lerp(const TextTheme& a, const TextTheme& b, double t) {
  TextTheme out = a;
  for (int r = 0; r < TextTheme::kRoleCount; ++r) {
    const auto role = static_cast<TextTheme::Role>(r);
    const TextStyle &x = a[role], &y = b[role];
    TextStyle& s = out[role];
    // A font name has no halfway value, so it switches at t = 0.5, where the second theme's name
    // is already used.
    s.fontFamily = t < 0.5 ? x.fontFamily : y.fontFamily;
    s.color = lerp(x.color, y.color, t);
    // Rounds to whole hundreds, so the weight moves in steps: from 400 to 600, t = 0.2 gives 440
    // and thus 400, while t = 0.3 gives 460 and thus 500.
    s.fontWeight = static_cast<int>(std::lround((x.fontWeight + (y.fontWeight - x.fontWeight) * t) / 100.0) * 100);
    s.letterSpacing = x.letterSpacing + (y.letterSpacing - x.letterSpacing) * t;
    s.fontSize = x.fontSize + (y.fontSize - x.fontSize) * t;
  }
  return out;
}

}  // namespace theme
