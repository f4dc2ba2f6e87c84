// The chart kit's geometry without cairo or a display: ticks and their label texts, fixed ranges with
// values drawn against them, the monotone curve that never overshoots, the per-column decimation, grouped
// bars with clamped widths, the frame sides, and the move between two charts.
#include "ulvi_common/presentation/charts/chart_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace charts {
namespace {

TEST(ChartTicks, FromTheMinimumEveryStepWithinTheRange) {
  struct Case {
    double min, max, step;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases{
      {0, 100, 25, {0, 25, 50, 75, 100}},
      {30, 110, 20, {30, 50, 70, 90, 110}},
      {0, 1, 0.2, {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},  // the last one lands on the maximum
      {0, 10, 4, {0, 4, 8}},
      {0, 10, 0, {}},
      {5, 1, 1, {}},
  };
  for (const auto& c : cases) {
    const auto got = ticks(c.min, c.max, c.step);
    ASSERT_EQ(got.size(), c.ticks.size()) << c.min << ".." << c.max << " / " << c.step;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9);
  }
  EXPECT_EQ(ticks(0, 1e9, 1e-3).size(), 1000u);  // bounded
  EXPECT_EQ(drawnRange(7, 7, 30), (std::pair<double, double>{-23, 37}));
}

ChartSpec sample() {
  ChartSpec s;
  s.x = Axis{0, 10, 2, [](double v) { return "t" + std::to_string(static_cast<int>(v)); }, 20};
  s.y = Axis{0, 100, 50, [](double v) { return std::to_string(static_cast<int>(v)) + "%"; }, 40};
  s.lines.push_back(LineSeries{Color::hex(0x4CB3B3), {{0, 0}, {5, 150}, {10, 50}}, 1.6, Curve::straight, {}});
  return s;
}

TEST(ChartLayout, LabelsGridAndAValueBeyondTheRangeDrawnAgainstIt) {
  const auto f = layout(sample(), 440, 220);
  EXPECT_EQ(f.plot, (Rect{40, 8, 392, 188}));
  std::vector<std::string> texts;
  for (const auto& l : f.labels) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"0%", "50%", "100%", "t0", "t2", "t4", "t6", "t8", "t10"}));
  EXPECT_EQ(f.grid.size(), 3u + 6u);
  ASSERT_EQ(f.lines.size(), 1u);
  const auto& pts = f.lines[0].points;
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_DOUBLE_EQ(pts[0].y, 196);              // 0 on the bottom edge
  EXPECT_DOUBLE_EQ(pts[1].y, 196 - 1.5 * 188);  // 150 on a 0..100 axis: above the plot, clipped by the painter
  EXPECT_TRUE(f.frame.empty());
  auto framed = sample();
  framed.frame.left = framed.frame.bottom = true;
  framed.grid = false;
  const auto g = layout(framed, 440, 220);
  EXPECT_TRUE(g.grid.empty());
  ASSERT_EQ(g.frame.size(), 2u);
  EXPECT_EQ(g.frame[1].from, (Point{40, 196}));
}

TEST(ChartCurves, AMonotoneCurveNeverLeavesTheRangeOfItsNeighbours) {
  const std::vector<Point> pts{{0, 0}, {1, 10}, {2, 10}, {3, 0}, {4, 100}, {4.5, 99}, {7, 1}, {8, 50}};
  const auto curve = monotoneCubic(pts, 16);
  ASSERT_EQ(curve.size(), (pts.size() - 1) * 16 + 1);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double lo = std::min(pts[i].y, pts[i + 1].y), hi = std::max(pts[i].y, pts[i + 1].y);
    for (const auto& p : curve)
      if (p.x >= pts[i].x && p.x <= pts[i + 1].x) {
        EXPECT_GE(p.y, lo - 1e-9) << "between " << pts[i].x << " and " << pts[i + 1].x;
        EXPECT_LE(p.y, hi + 1e-9) << "between " << pts[i].x << " and " << pts[i + 1].x;
      }
  }
  EXPECT_EQ(curve.front(), pts.front());
  EXPECT_EQ(curve.back(), pts.back());
  // A flat stretch stays flat.
  for (const auto& p : curve)
    if (p.x >= 1 && p.x <= 2) {
      EXPECT_DOUBLE_EQ(p.y, 10);
    }
}

TEST(ChartCurves, DecimationKeepsEachColumnsLowestAndHighestInOrder) {
  const std::vector<Point> px{{0.1, 5}, {0.4, 1}, {0.9, 9}, {0.95, 4}, {1.2, 3}, {2.0, 7}, {2.5, 2}, {2.7, 2}};
  EXPECT_EQ(decimate(px), (std::vector<Point>{{0.4, 1}, {0.9, 9}, {1.2, 3}, {2.0, 7}, {2.5, 2}}));
  // 10,080 samples on 800 px: at most two per column, the envelope kept.
  std::vector<Point> dense;
  for (int i = 0; i < 10080; ++i) dense.push_back({i * 800.0 / 10080, std::sin(i * 0.37) * 50});
  const auto kept = decimate(dense);
  EXPECT_LE(kept.size(), 1600u);
  const auto [lo, hi] = std::minmax_element(kept.begin(), kept.end(), [](auto a, auto b) { return a.y < b.y; });
  const auto [dlo, dhi] = std::minmax_element(dense.begin(), dense.end(), [](auto a, auto b) { return a.y < b.y; });
  EXPECT_EQ(lo->y, dlo->y);
  EXPECT_EQ(hi->y, dhi->y);
}

TEST(ChartBars, GroupedBarsTakeTheirSlotsWithClampedWidths) {
  ChartSpec s;
  s.x = Axis{0, 1, 0, nullptr, 20};
  s.y = Axis{0, 10, 5, nullptr, 0};
  s.bars = BarGroups{{"Mon", "Tue"}, {Color::hex(0xFF0000), Color::hex(0x0000FF)}, {{2, 20}, {4, 6}}, 0.8, 2, 30};
  const auto f = layout(s, 208, 120);  // plot 200 wide: two slots of 100, bars of 40 clamped to 30
  ASSERT_EQ(f.bars.size(), 4u);
  EXPECT_DOUBLE_EQ(f.bars[0].rect.w, 30);
  EXPECT_DOUBLE_EQ(f.bars[0].rect.x, 50 - 30);
  EXPECT_DOUBLE_EQ(f.bars[1].rect.x, 50);
  EXPECT_DOUBLE_EQ(f.bars[2].rect.y, f.plot.y);  // 20 on a 0..10 axis: up to the top, no further
  EXPECT_EQ(f.labels.size(), 2u);                // the categories under their groups
}

TEST(ChartBars, EvenlySpreadGroupsLeaveEqualGapsBetweenThemAndAtBothEnds) {
  ChartSpec s;
  s.x = Axis{0, 1, 0, nullptr, 20};
  s.y = Axis{0, 10, 5, nullptr, 0};
  s.bars = BarGroups{{"a", "b", "c"}, {Color::hex(0xFF0000)}, {{1, 2, 3}}, 0.8, 20, 20, BarSpread::evenly};
  // Plot 200 wide, three groups of 20: gaps of (200 - 60) / 4 = 35.
  const auto f = layout(s, 208, 120);
  ASSERT_EQ(f.bars.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(f.bars[c].rect.x, 35 + 55 * static_cast<double>(c)) << c;
  EXPECT_DOUBLE_EQ(f.labels[0].x, 45);  // the label stays centred under its group
  // Groups wider than the plot: shares of the width as `around` gives them.
  s.bars->minBarPx = s.bars->maxBarPx = 90;
  const auto crowded = layout(s, 208, 120);
  EXPECT_DOUBLE_EQ(crowded.bars[0].rect.x, 200.0 / 6 - 45);
}

TEST(ChartMotion, YValuesMoveLinearlyFromTheShownChartAndNewLinesRiseFromTheAxis) {
  auto from = sample();
  auto to = sample();
  to.lines[0].points[1].y = 50;
  to.lines.push_back(LineSeries{Color{}, {{0, 80}}, 1, Curve::straight, {}});
  const auto half = interpolate(from, to, 0.5);
  EXPECT_DOUBLE_EQ(half.lines[0].points[1].y, 100);
  EXPECT_DOUBLE_EQ(half.lines[1].points[0].y, 40);
  EXPECT_DOUBLE_EQ(interpolate(from, to, 2).lines[0].points[1].y, 50);
}

}  // namespace
}  // namespace charts
