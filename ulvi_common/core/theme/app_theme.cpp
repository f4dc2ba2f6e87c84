/*
 * Builds the light theme and supplies the colours that views use. appThemeOf() prefers the theme's
 * own extension and otherwise derives one from the colour scheme, while lerp() blends two
 * extensions field by field.
 */
#include "ulvi_common/core/theme/app_theme.h"

namespace theme {

AppThemeExtension AppThemeExtension::lerp(const ThemeExtension& other, double t) const {
  // The pointer form of dynamic_cast yields null for another kind of extension instead of
  // throwing.
  const auto* o = dynamic_cast<const AppThemeExtension*>(&other);
  if (!o) return *this;
  AppThemeExtension out;
  out.primaryColor = theme::lerp(primaryColor, o->primaryColor, t);
  out.secondaryColor = theme::lerp(secondaryColor, o->secondaryColor, t);
  out.backgroundColor = theme::lerp(backgroundColor, o->backgroundColor, t);
  out.surfaceColor = theme::lerp(surfaceColor, o->surfaceColor, t);
  out.errorColor = theme::lerp(errorColor, o->errorColor, t);
  out.textColor = theme::lerp(textColor, o->textColor, t);
  out.secondaryTextColor = theme::lerp(secondaryTextColor, o->secondaryTextColor, t);
  out.textTheme = theme::lerp(textTheme, o->textTheme, t);
  return out;
}

const AppTheme& AppTheme::lightTheme() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const AppTheme theme = [] {
    constexpr Color white{0xFFFFFFFF}, black{0xFF000000};
    AppTheme t;
    // Positional: the values must follow the member order of ColorScheme, each colour before its
    // "on" colour.
    t.colorScheme = ColorScheme{
        Color{0xFF4CB3B3}, white, Color{0xFF03DAC6}, black, Color{0xFFB72844}, white, white, black, white, black};
    t.textTheme = buildTextTheme(TextTheme::lightBase());
    AppThemeExtension e;
    e.primaryColor = Color{0xFF4CB3B3};
    e.secondaryColor = Color{0xFF03DAC6};
    e.backgroundColor = white;
    e.surfaceColor = white;
    e.errorColor = Color{0xFFB72844};
    e.textColor = Color{0xDD000000};
    e.secondaryTextColor = Color{0x8A000000};
    e.textTheme = t.textTheme;
    t.extension = e;
    return t;
  }();
  return theme;
}

AppThemeExtension appThemeOf(const AppTheme& theme) {
  if (theme.extension) return *theme.extension;
  const ColorScheme& c = theme.colorScheme;
  AppThemeExtension e;
  e.primaryColor = c.primary;
  e.secondaryColor = c.secondary;
  e.backgroundColor = c.background;
  e.surfaceColor = c.surface;
  e.errorColor = c.error;
  e.textColor = c.onBackground;
  // Replaces the alpha rather than scaling it: 0xFF000000 becomes 0x99000000, as 255 * 0.6 is 153.
  e.secondaryTextColor = c.onBackground.withOpacity(0.6);
  e.textTheme = theme.textTheme;
  return e;
}

}  // namespace theme
