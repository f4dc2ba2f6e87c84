/*
 * Checks where the nine dots stand and how a tracker turns pointer positions into a list of dots,
 * with plain numbers and no widget.
 */
#include "ulvi_common/presentation/login/smart/store/pattern_geometry.h"

#include <gtest/gtest.h>

namespace {

using ulvi::PatternTracker;

TEST(PatternGeometry, DotsStandOneSpacingInsideTheMargin) {
  // The margin is a tenth of the width, 35, and a quarter of the remaining 280 is the spacing, 70.
  // Dot 0 thus stands at 35 + 70 = 105 and dot 5, in column 2 and row 1, at 245, 175.
  const auto c0 = ulvi::patternDotCenter(0, 350, 350);
  const auto c5 = ulvi::patternDotCenter(5, 350, 350);
  const auto c8 = ulvi::patternDotCenter(8, 350, 350);
  EXPECT_DOUBLE_EQ(c0.x, 105);
  EXPECT_DOUBLE_EQ(c0.y, 105);
  EXPECT_DOUBLE_EQ(c5.x, 245);
  EXPECT_DOUBLE_EQ(c5.y, 175);
  EXPECT_DOUBLE_EQ(c8.y, 245);
  // The margin comes from the width, also vertically.
  EXPECT_DOUBLE_EQ(ulvi::patternDotCenter(0, 350, 550).y, 35 + 480.0 / 4);
}

TEST(PatternGeometry, ADotIsTakenStrictlyInsideItsReach) {
  struct Case {
    double dx, dy;
    bool taken;
  };
  // The reach is 28 in a circle: 19.7 both ways is about 27.86 away and taken, 19.8 is just over
  // 28 and not.
  const Case cases[] = {{28, 0, false},  {27.9, 0, true},    {0, -28, false},
                        {0, 27.9, true}, {19.7, 19.7, true}, {19.8, 19.8, false}};
  for (const auto& c : cases) {
    PatternTracker t;
    t.input({175 + c.dx, 175 + c.dy}, 350, 350);
    EXPECT_EQ(t.selected() == std::vector<int>{4}, c.taken) << c.dx << "," << c.dy;
  }
}

TEST(PatternGeometry, ADragKeepsTheOrderIgnoresRepeatsAndEndsEmpty) {
  PatternTracker t;
  t.input({10, 10}, 350, 350);  // no dot yet
  EXPECT_TRUE(t.selected().empty());
  for (auto p : {ulvi::PatternPoint{245, 105}, {175, 175}, {245, 105}, {105, 245}, {175, 175}, {300, 340}})
    t.input(p, 350, 350);
  EXPECT_EQ(t.selected(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(t.complete(), (std::optional<std::vector<int>>{{2, 4, 6}}));
  EXPECT_TRUE(t.selected().empty());
  EXPECT_FALSE(t.pointer());

  t.input({5, 5}, 350, 350);
  EXPECT_EQ(t.complete(), std::nullopt);
  EXPECT_FALSE(t.pointer());
}

}  // namespace
