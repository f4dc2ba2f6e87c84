#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ulvi_common/core/theme/app_theme.h"
#include "ulvi_common/core/theme/platform_layout.h"

namespace theme {
namespace {

TEST(WidthClassTest, EveryWidthHasExactlyOneClassAtTheBoundaries) {
  struct Case {
    double width;
    WidthClass expected;
  };
  for (const auto& c : std::initializer_list<Case>{{0, WidthClass::sizeM},
                                                   {599, WidthClass::sizeM},
                                                   {599.9, WidthClass::sizeM},
                                                   {600, WidthClass::sizeL},
                                                   {999, WidthClass::sizeL},
                                                   {999.9, WidthClass::sizeL},
                                                   {1000, WidthClass::sizeXl},
                                                   {1199, WidthClass::sizeXl},
                                                   {1199.9, WidthClass::sizeXl},
                                                   {1200, WidthClass::sizeXXl},
                                                   {3840, WidthClass::sizeXXl}}) {
    EXPECT_EQ(widthClassOf(c.width), c.expected) << c.width;
    const int holding = sizeM(c.width) + sizeL(c.width) + sizeXl(c.width) + sizeXXl(c.width);
    EXPECT_EQ(holding, 1) << c.width;
  }
  EXPECT_FALSE(widthClassOf(std::numeric_limits<double>::quiet_NaN()).has_value());
}

// Elements are texts here: what was chosen, and what it wrapped.
using E = std::string;
layout::Wrap<E> tag(const std::string& name) {
  return [name](E child) { return name + "(" + child + ")"; };
}

TEST(PlatformLayoutTest, WrapBySizeUsesTheClassWrapperThenOtherThenTheChild) {
  EXPECT_EQ(layout::wrapBySize<E>("c", 500, {tag("m"), tag("l"), tag("xl"), tag("xxl"), tag("other")}), "m(c)");
  EXPECT_EQ(layout::wrapBySize<E>("c", 1300, {tag("m"), tag("l"), tag("xl"), tag("xxl"), tag("other")}), "xxl(c)");
  EXPECT_EQ(layout::wrapBySize<E>("c", 700, {{}, {}, tag("xl"), {}, tag("other")}), "other(c)");
  EXPECT_EQ(layout::wrapBySize<E>("c", 700, {}), "c");
}

TEST(PlatformLayoutTest, BuildBySizeFallsBackToTheDefaultAndHonoursOneColumn) {
  EXPECT_EQ(layout::buildBySize<E>(500, "default", {{}, "l", {}, {}}), "default");
  EXPECT_EQ(layout::buildBySize<E>(1100, "default", {"m", "l", "xl", {}}), "xl");
  EXPECT_EQ(layout::buildBySize<E>(1300, "default", {"m", "l", "xl", {}}), "default");

  int columns = 0;
  auto delegate = [&](int c) { columns = c; };
  // 600 is sizeL, but (600 - 40) / 258 leaves two columns; 550 leaves one: the sizeM variant.
  EXPECT_EQ(layout::buildBySize<E>(600, "default", {"m", "l", {}, delegate}), "l");
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(layout::buildBySize<E>(297, "default", {"m", "l", {}, delegate}), "m");
  EXPECT_EQ(columns, 1);
  // One column and no sizeM variant: the choice by class applies.
  EXPECT_EQ(layout::buildBySize<E>(297, "default", {{}, "l", {}, delegate}), "default");
}

TEST(PlatformLayoutTest, ChildrenListAndValueBySize) {
  layout::ListBuilder<E> wide = [](std::vector<E> c) { return "row:" + std::to_string(c.size()); };
  layout::ListBuilder<E> small = [](std::vector<E> c) { return "column:" + std::to_string(c.size()); };
  layout::ListBuilder<E> medium = [](std::vector<E> c) { return "wrap:" + std::to_string(c.size()); };
  EXPECT_EQ(layout::wrapChildrenListBySize<E>({"a", "b"}, 500, wide, small, medium), "column:2");
  EXPECT_EQ(layout::wrapChildrenListBySize<E>({"a", "b"}, 800, wide, small, medium), "wrap:2");
  EXPECT_EQ(layout::wrapChildrenListBySize<E>({"a", "b"}, 800, wide, small), "row:2");
  EXPECT_EQ(layout::wrapChildrenListBySize<E>({"a", "b"}, 1100, wide, small, medium), "row:2");

  std::function<E(double)> fraction = [](double f) { return std::to_string(static_cast<int>(f * 100)); };
  EXPECT_EQ(layout::valueBySize(fraction, 599), "75");
  EXPECT_EQ(layout::valueBySize(fraction, 600), "35");
  EXPECT_EQ(layout::valueBySize(fraction, 1000), "18");
  EXPECT_EQ(layout::valueBySize(fraction, 1200), "18");
  try {
    layout::valueBySize(fraction, std::nan(""));
    ADD_FAILURE() << "a width that is not a number has no class";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "TevraPlatformWidget can not build widget");
  }
}

TEST(AppThemeTest, LightThemeCarriesTheProgramsColoursAndTextTheme) {
  const auto& t = AppTheme::lightTheme();
  ASSERT_TRUE(t.extension.has_value());
  const auto& e = *t.extension;
  EXPECT_EQ(e.primaryColor, Color{0xFF4CB3B3});
  EXPECT_EQ(e.errorColor, Color{0xFFB72844});
  EXPECT_EQ(e.textColor, Color{0xDD000000});
  EXPECT_EQ(e.secondaryTextColor, Color{0x8A000000});
  EXPECT_EQ(e.textTheme, t.textTheme);

  const auto& title = t.textTheme[TextTheme::titleLarge];
  EXPECT_EQ(title.fontFamily, "Poppins");
  EXPECT_EQ(title.color, Color{0xFF140F11});
  EXPECT_EQ(title.fontWeight, 600);
  EXPECT_DOUBLE_EQ(title.letterSpacing, 0.15);
  EXPECT_DOUBLE_EQ(title.fontSize, 16);
  // "base" entries keep the base's size and spacing.
  const auto base = TextTheme::lightBase();
  EXPECT_DOUBLE_EQ(t.textTheme[TextTheme::displayLarge].fontSize, base[TextTheme::displayLarge].fontSize);
  EXPECT_DOUBLE_EQ(t.textTheme[TextTheme::displaySmall].letterSpacing, base[TextTheme::displaySmall].letterSpacing);
  EXPECT_DOUBLE_EQ(t.textTheme[TextTheme::displayLarge].letterSpacing, -1.5);
}

TEST(AppThemeTest, LerpInterpolatesAnotherAppThemeAndIgnoresOtherExtensions) {
  const auto& a = *AppTheme::lightTheme().extension;
  AppThemeExtension b = a;
  b.primaryColor = Color{0xFF000000};
  b.textTheme[TextTheme::bodyLarge].fontSize = 32;

  const auto half = a.lerp(b, 0.5);
  EXPECT_EQ(half.primaryColor, (Color{0xFF265A5A}));
  EXPECT_DOUBLE_EQ(half.textTheme[TextTheme::bodyLarge].fontSize, 24);
  EXPECT_EQ(a.lerp(b, 0), a);

  class Other : public ThemeExtension {};
  EXPECT_EQ(a.lerp(Other{}, 0.5), a);
}

TEST(AppThemeTest, AThemeWithoutTheExtensionGivesOneFromItsColourScheme) {
  AppTheme t = AppTheme::lightTheme();
  t.extension.reset();
  t.colorScheme.onBackground = Color{0xFF102030};
  const auto e = appThemeOf(t);
  EXPECT_EQ(e.primaryColor, t.colorScheme.primary);
  EXPECT_EQ(e.textColor, (Color{0xFF102030}));
  EXPECT_EQ(e.secondaryTextColor, (Color{0x99102030}));  // 60 % opacity
}

}  // namespace
}  // namespace theme
