/*
 * Holds the loaded stylesheet against the theme values in code, and checks the classes that follow
 * a window's width and kiosk state. The fixture loads the styles before each test; the tests then
 * read colours, fonts and classes back through GTK's style context, so a value changed on one side
 * alone shows up as a mismatch.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cmath>

#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/theme/app_theme.h"
#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace {

using theme::AppTheme;
using theme::Color;
using theme::TextTheme;

// Packs the channels as 0xAARRGGBB, so opaque red gives 0xFFFF0000. Rounding matters: a channel of
// 51 is stored as 0.2, and truncating a product just below 51 would give 50.
Color toColor(const Gdk::RGBA& c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return Color{channel(c.get_alpha()) << 24 | channel(c.get_red()) << 16 | channel(c.get_green()) << 8 |
               channel(c.get_blue())};
}

class ThemeStylesTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::loadStyles(); }
  Gtk::Window window;
};

TEST_F(ThemeStylesTest, StylesheetColoursAreTheThemeExtensionsColours) {
  const auto& e = *AppTheme::lightTheme().extension;
  const std::pair<const char*, Color> cases[] = {
      {"primary_color", e.primaryColor},
      {"secondary_color", e.secondaryColor},
      {"background_color", e.backgroundColor},
      {"surface_color", e.surfaceColor},
      {"error_color", e.errorColor},
      {"text_color", e.textColor},
      {"secondary_text_color", e.secondaryTextColor},
  };
  auto style = window.get_style_context();
  for (const auto& [name, expected] : cases) {
    Gdk::RGBA found;
    // An unknown name leaves nothing meaningful to compare, hence the assertion before the colour
    // check.
    ASSERT_TRUE(style->lookup_color(name, found)) << name;
    EXPECT_EQ(toColor(found).argb, expected.argb) << name;
  }
}

TEST_F(ThemeStylesTest, EveryTextStyleClassCarriesTheTextTheme) {
  const auto& textTheme = AppTheme::lightTheme().textTheme;
  Gtk::Label label("sample");
  window.add(label);
  // The cast relies on the roles being numbered from 0 to kRoleCount - 1 without gaps.
  for (int r = 0; r < TextTheme::kRoleCount; ++r) {
    const auto role = static_cast<TextTheme::Role>(r);
    const std::string cls(TextTheme::cssClass(role));
    const auto& expected = textTheme[role];
    auto style = label.get_style_context();
    style->add_class(cls);

    const Pango::FontDescription font = style->get_font(Gtk::STATE_FLAG_NORMAL);
    // Finding the name at position 0 is a prefix test, so fallback families may follow the theme's
    // own in the list.
    EXPECT_EQ(font.get_family().raw().rfind(expected.fontFamily, 0), 0u) << cls;
    EXPECT_EQ(static_cast<int>(font.get_weight()), expected.fontWeight) << cls;
    // Pixel sizes come back absolute, in device units.
    double px = font.get_size() / double(PANGO_SCALE);
    // A size in points is turned into pixels at 96 dpi: 12 pt becomes 16 px.
    if (!font.get_size_is_absolute()) px = px * 96 / 72;
    EXPECT_NEAR(px, expected.fontSize, 0.01) << cls;
    EXPECT_EQ(toColor(style->get_color(Gtk::STATE_FLAG_NORMAL)).argb, expected.color.argb) << cls;

    // The one label serves every role, so a class left on it would mix into the next role's style.
    style->remove_class(cls);
  }
}

TEST_F(ThemeStylesTest, AWidgetCarriesExactlyTheClassOfItsWidth) {
  // The lower bound of each class belongs to it: 599 is still size-m and 600 is size-l. The same
  // window goes through all the widths, so each step over a bound must also drop the class before
  // it.
  const std::pair<double, const char*> cases[] = {{599, "size-m"},   {600, "size-l"},   {999, "size-l"},
                                                  {1000, "size-xl"}, {1199, "size-xl"}, {1200, "size-xxl"}};
  const char* all[] = {"size-m", "size-l", "size-xl", "size-xxl"};
  auto style = window.get_style_context();
  for (const auto& [width, expected] : cases) {
    ui::applyWidthClass(window, width);
    for (const char* cls : all) EXPECT_EQ(style->has_class(cls), std::string(cls) == expected) << width << " " << cls;
  }
}

TEST_F(ThemeStylesTest, TheWindowFollowsItsAllocatedWidthAndKioskClass) {
  // Tracking starts before the window is shown, so its first allocation already has to set a
  // class.
  ui::trackWidthClass(window);
  window.set_default_size(800, 600);
  window.show_all();
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return window.get_allocated_width() == 800; }));
  EXPECT_TRUE(window.get_style_context()->has_class("size-l"));
  window.resize(500, 600);
  // A resize takes effect in the main loop. Waiting for 500 first means the class checks see the
  // new width, which is below 600 and must replace size-l.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return window.get_allocated_width() == 500; }));
  EXPECT_TRUE(window.get_style_context()->has_class("size-m"));
  EXPECT_FALSE(window.get_style_context()->has_class("size-l"));

  ui::setKioskPresentation(window, true);
  EXPECT_TRUE(window.get_style_context()->has_class("kiosk"));
  ui::setKioskPresentation(window, false);
  EXPECT_FALSE(window.get_style_context()->has_class("kiosk"));
}

}  // namespace
