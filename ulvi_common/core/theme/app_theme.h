#pragma once

#include <optional>

#include "ulvi_common/core/theme/color.h"
#include "ulvi_common/core/theme/text_theme.h"

namespace theme {

// A theme's own extension; the program has one kind, AppThemeExtension.
class ThemeExtension {
 public:
  virtual ~ThemeExtension() = default;
};

class AppThemeExtension final : public ThemeExtension {
 public:
  Color primaryColor;
  Color secondaryColor;
  Color backgroundColor;
  Color surfaceColor;
  Color errorColor;
  Color textColor;
  Color secondaryTextColor;
  TextTheme textTheme;

  // Another kind of extension gives this one unchanged; another AppThemeExtension gives the colours
  // and the text theme interpolated at t.
  AppThemeExtension lerp(const ThemeExtension& other, double t) const;

  friend bool operator==(const AppThemeExtension& a, const AppThemeExtension& b) {
    return a.primaryColor == b.primaryColor && a.secondaryColor == b.secondaryColor &&
           a.backgroundColor == b.backgroundColor && a.surfaceColor == b.surfaceColor && a.errorColor == b.errorColor &&
           a.textColor == b.textColor && a.secondaryTextColor == b.secondaryTextColor && a.textTheme == b.textTheme;
  }
};

struct ColorScheme {
  Color primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
};

// The program's one theme: light, its colour scheme, its text theme and its extension.
struct AppTheme {
  bool dark = false;
  ColorScheme colorScheme;
  TextTheme textTheme;
  std::optional<AppThemeExtension> extension;

  static const AppTheme& lightTheme();
};

// The extension of `theme`, or one made from its colour scheme: primary, secondary, background,
// surface, error, the colour on the background and that colour at 60 % opacity, and its text theme.
AppThemeExtension appThemeOf(const AppTheme& theme);

}  // namespace theme
